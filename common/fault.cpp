#include "fault.h"

Fault contents_fault(const std::string& file, const std::string& japanese, const std::string& english)
{
    return {file + " : " + japanese + " : " + english, file, FileError::none, english, japanese};
}

Fault plain_fault(const std::string& message) { return {message, "", FileError::none, "", message}; }
