#pragma once
// The one list of faults that keep a save from finishing, for every test
// that saves through a FaultyFileSystem: each fault of the save's steps, and
// the write faults at the first byte, half way and at the last byte.
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "faulty_file_system.h"

struct SaveFault {
    FileFault fault;
    std::size_t bytes;  // for the write faults: the bytes taken before it strikes
};

// The faults for a file of size bytes (at least 2).
inline std::vector<SaveFault> save_faults(std::size_t size)
{
    return {
        {FileFault::creation_fails, 0},       {FileFault::write_fails_after, 0},
        {FileFault::write_fails_after, size / 2}, {FileFault::write_stops_after, 0},
        {FileFault::write_stops_after, size - 1}, {FileFault::flush_fails, 0},
        {FileFault::close_fails, 0},          {FileFault::rename_fails, 0},
        {FileFault::write_protected, 0},
    };
}

// Names the fault in a failed expectation.
inline ::testing::Message describe(const SaveFault& f)
{
    return ::testing::Message() << "fault " << static_cast<int>(f.fault) << " after " << f.bytes << " bytes";
}
