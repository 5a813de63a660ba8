// miran_python_stub FILE: writes the Python module's type stub, from the catalogue, to FILE.
#include <cstdio>
#include <string>

#include "batch/output_file.h"
#include "python/module_text.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: miran_python_stub FILE\n");
        return 2;
    }
    std::string error;
    if (!miran::batch::write_file_atomically(argv[1], miran::python::python_stub(), error)) {
        std::fprintf(stderr, "miran_python_stub: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
