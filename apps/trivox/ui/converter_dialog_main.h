#pragma once
// trivox without arguments: the converter dialog, until it closes; returns
// the exit status.
int run_converter_dialog(int argc, char** argv);
