# Writes OUTPUT, a C++ file defining bigindex::BuiltInCatalogues() over the
# compiled catalogues MO_FILES (each named LANGUAGE.mo), so that the program
# carries its languages in itself.
#   cmake -DOUTPUT=file.cc "-DMO_FILES=a.mo;b.mo" -P translations_script.cmake
set(arrays "")
set(entries "")
set(index 0)
foreach(mo IN LISTS MO_FILES)
  get_filename_component(language ${mo} NAME_WE)
  file(READ "${mo}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  string(APPEND arrays "const uint8_t kCatalogue${index}[] = {\n${bytes}};\n")
  string(APPEND entries "    {\"${language}\", kCatalogue${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from po/*.po at build time.\n"
  "#include \"language/translations.h\"\n\n"
  "namespace bigindex {\n"
  "namespace {\n"
  "${arrays}"
  "const BuiltInCatalogue kCatalogues[] = {\n${entries}    {\"\", {}},\n};\n"
  "}  // namespace\n\n"
  "std::span<const BuiltInCatalogue> BuiltInCatalogues() {\n"
  "  return std::span(kCatalogues).first(std::size(kCatalogues) - 1);\n"
  "}\n\n"
  "}  // namespace bigindex\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
