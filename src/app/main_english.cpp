// The English edition's executable.
#include "app/program.h"

int main(int argc, char** argv)
{
    return lm_program(argc, argv, 1);
}
