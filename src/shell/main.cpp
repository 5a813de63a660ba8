#include "platform/app_main.h"
#include "shell/shell.h"

int main(int argc, char** argv) { return platform_main(argc, argv, run_miran); }
