#pragma once
// How a long computation reports progress and learns of a cancel: the
// progress window in the dialog, a bar on the terminal on the command line.
enum class ProgressAnswer { proceed, cancel };

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // The progress window opens; an earlier cancel request is forgotten.
    virtual void open_progress() = 0;
    // Called after every sample with the percentage done so far.
    virtual ProgressAnswer progress_tick(double percent) = 0;
    // The progress window closes (also when it was already closed).
    virtual void close_progress() = 0;
};
