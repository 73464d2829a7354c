// The platform's exception hierarchy. Every error the engine reports derives from Exception.
#pragma once

#include <exception>
#include <string>

namespace corvane {

class Exception : public std::exception {
public:
  explicit Exception(std::string Message) : FMessage(std::move(Message)) {}
  const std::string& Message() const noexcept { return FMessage; }  // UTF-8
  const char* what() const noexcept override { return FMessage.c_str(); }

private:
  std::string FMessage;
};

class EStreamError : public Exception {
public:
  using Exception::Exception;
};

class EReadError : public EStreamError {
public:
  EReadError() : EStreamError("Stream read error") {}
  using EStreamError::EStreamError;
};

class EWriteError : public EStreamError {
public:
  EWriteError() : EStreamError("Stream write error") {}
  using EStreamError::EStreamError;
};

// A file could not be opened or created; the message names the path and the system's reason.
class EFOpenError : public EStreamError {
public:
  using EStreamError::EStreamError;
};

class EFCreateError : public EStreamError {
public:
  using EStreamError::EStreamError;
};

// A file-system operation other than opening a stream failed (creating a folder, listing one).
class EInOutError : public Exception {
public:
  using Exception::Exception;
};

// A path holds a character no path may hold.
class EInvalidPath : public Exception {
public:
  EInvalidPath() : Exception("Illegal characters in path") {}
  using Exception::Exception;
};

class EListError : public Exception {
public:
  EListError() : Exception("Item not found") {}
  using Exception::Exception;
};

class EArgumentOutOfRange : public Exception {
public:
  EArgumentOutOfRange() : Exception("Argument out of range") {}
  using Exception::Exception;
};

class ERangeError : public Exception {
public:
  ERangeError() : Exception("Range check error") {}
  using Exception::Exception;
};

}  // namespace corvane
