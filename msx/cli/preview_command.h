#pragma once
// reelcart preview ROM --type 16k|8k|8kkon [options] --out DIR; argv[0] is
// the first argument after "preview". Returns the process exit code.
int run_preview_command(int argc, char** argv);
