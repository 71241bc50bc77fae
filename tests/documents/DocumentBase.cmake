# The staged starter document bases: rows, files, category filters and tree files.
# Included from this folder's CMakeLists.txt; needs no library of the program, only the
# staged documents and databases.
get_filename_component(DOCUMENT_SOURCES_DIR "${CMAKE_CURRENT_LIST_DIR}/../../dist/docs" ABSOLUTE)
add_executable(DocumentBaseTest ${CMAKE_CURRENT_LIST_DIR}/DocumentBaseTest.cpp)
target_link_libraries(DocumentBaseTest PRIVATE Qt6::Core Qt6::Test SQLite::SQLite3)
target_compile_definitions(DocumentBaseTest PRIVATE
  STAGE_DIR="${STAGE_DIR}"
  DOCS_SOURCE_DIR="${DOCUMENT_SOURCES_DIR}")
add_dependencies(DocumentBaseTest documents databases)
add_kompendor_test(DocumentBaseTest TIMEOUT 30)
