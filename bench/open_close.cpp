// The floor for pelmox-cli's peak memory: a C++ program that only opens and closes a file.
#include <fstream>

int main(int argc, char** argv) {
    if (argc < 2) {
        return 64;
    }
    std::ifstream in(argv[1], std::ios::binary);
    in.close();
    return 0;
}
