// What the machine offers to run at once.
#pragma once

namespace corvane {

// The cores this process can run on, at least one: the default number of threads for work
// spread across them.
int ProcessorCount();

}  // namespace corvane
