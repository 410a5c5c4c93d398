# The schemas of the JSON documents, written by schema/generate from their
# one source, schema/documents.json, into BIGINDEX_SCHEMAS: NAME.schema.json
# for the programs that read the documents (the packages ship them), and
# tests/NAME.schema.json, the tests' strict twins.
find_program(BIGINDEX_PYTHON python3 REQUIRED)
set(schema_source ${PROJECT_SOURCE_DIR}/schema/documents.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${schema_source})
file(READ ${schema_source} schema_text)
string(JSON document_count LENGTH "${schema_text}" documents)
math(EXPR last_document "${document_count} - 1")
set(BIGINDEX_SCHEMAS ${PROJECT_BINARY_DIR}/schema)
set(BIGINDEX_SHIPPED_SCHEMAS)
set(strict_schemas)
foreach(index RANGE ${last_document})
  string(JSON name MEMBER "${schema_text}" documents ${index})
  list(APPEND BIGINDEX_SHIPPED_SCHEMAS ${BIGINDEX_SCHEMAS}/${name}.schema.json)
  list(APPEND strict_schemas ${BIGINDEX_SCHEMAS}/tests/${name}.schema.json)
endforeach()
add_custom_command(OUTPUT ${BIGINDEX_SHIPPED_SCHEMAS} ${strict_schemas}
  COMMAND ${BIGINDEX_PYTHON} ${PROJECT_SOURCE_DIR}/schema/generate ${schema_source} ${BIGINDEX_SCHEMAS}
  DEPENDS ${PROJECT_SOURCE_DIR}/schema/generate ${schema_source})
add_custom_target(schemas ALL DEPENDS ${BIGINDEX_SHIPPED_SCHEMAS} ${strict_schemas})
