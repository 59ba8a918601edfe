// tivel-skin: tools for skin authors.
//   tivel-skin check <skin folder or QuentaPlayerSkin.ini>
#include <cstring>
#include <iostream>

#include "SkinChecker.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "check") != 0) {
    std::cerr << "usage: tivel-skin check <skin folder or QuentaPlayerSkin.ini>\n";
    return 2;
  }
  return skin::CheckSkin(argv[2], std::cout);
}
