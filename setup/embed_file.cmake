# Writes OUTPUT, a C++ source holding INPUT's bytes as the array NAME (in
# namespace porchlit) and its size NAME_SIZE.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT}
  "// Made from ${INPUT_NAME} at build time.\n#include <cstddef>\n"
  "namespace porchlit {\nextern const unsigned char ${NAME}[];\nextern const std::size_t ${NAME}_SIZE;\n"
  "const unsigned char ${NAME}[] = {${bytes}};\nconst std::size_t ${NAME}_SIZE = sizeof ${NAME};\n}\n")
