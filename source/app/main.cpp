#include "source/app/korvane_main.h"

// The arguments stay a list from here to the parser and to another
// instance: nothing is joined into one text and split again.
int main(int argc, char** argv)
{
    return main_private(argc, argv);
}
