#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

// An operation that is not valid in the object's present state.
class EInvalidOperation : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The encoder's only exception: the data fit no version at the requested
// level (or a matrix larger than 177 x 177 was asked for). Its message is
// always "Trying to store too many bytes". A caller may retry with a shorter
// text or a lower error-correction level.
class EQRMatrixTooLarge final : public EInvalidOperation {
public:
  EQRMatrixTooLarge() : EInvalidOperation("Trying to store too many bytes") {}
};

}  // namespace korvane
