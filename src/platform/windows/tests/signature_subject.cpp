// The program that the signature tests sign, copy and tamper with. It must hold some code for the
// tampering cases to change, and it is never run.
#include <cstdio>

int main(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i)
        std::printf("%s\n", argv[i]);
    return argc;
}
