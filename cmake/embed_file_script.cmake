# Writes OUTPUT, a C++ file defining the function bigindex::NAME() that returns
# the bytes of INPUT, so a picture travels inside the executable.
#   cmake -DINPUT=file -DOUTPUT=file.cc -DNAME=Function -P embed_file_script.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} at build time.\n"
  "#include \"display/artwork.h\"\n\n"
  "namespace bigindex {\n"
  "namespace {\n"
  "const uint8_t kBytes[] = {\n${bytes}};\n"
  "}  // namespace\n\n"
  "std::span<const uint8_t> ${NAME}() { return kBytes; }\n\n"
  "}  // namespace bigindex\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
