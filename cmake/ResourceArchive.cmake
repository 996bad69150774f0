# The resource archive launcher.exe carries (program resource "RESOURCES" 129): everything under
# resources/ packed by tools/pack-resources into a zip whose entries all begin with "resources/".
# CORVANTH_RESOURCE_ARCHIVE names the file, the target resource-archive builds it.
#
# It is rebuilt when a file under resources/ changes, and when one is added or removed: the
# glob is checked at every build, and the list of files is itself a dependency (written only
# when it changes), so a removed file also makes the archive older than its inputs.
file(GLOB_RECURSE CORVANTH_RESOURCE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*)
list(SORT CORVANTH_RESOURCE_FILES)
set(resource_list ${CMAKE_BINARY_DIR}/resource-archive/files.txt)
string(REPLACE ";" "\n" resource_lines "${CORVANTH_RESOURCE_FILES}")
file(CONFIGURE OUTPUT ${resource_list} CONTENT "${resource_lines}\n")

set(CORVANTH_RESOURCE_ARCHIVE ${CMAKE_BINARY_DIR}/resource-archive/resources.zip)
add_custom_command(OUTPUT ${CORVANTH_RESOURCE_ARCHIVE}
  COMMAND pack-resources ${PROJECT_SOURCE_DIR}/resources resources ${CORVANTH_RESOURCE_ARCHIVE}
  DEPENDS pack-resources ${CORVANTH_RESOURCE_FILES} ${resource_list}
  COMMENT "Packing resources/ into the resource archive"
  VERBATIM)
add_custom_target(resource-archive DEPENDS ${CORVANTH_RESOURCE_ARCHIVE})

# The launcher's window icon (icon resource 107, an icon file drawn by tools/draw-dialog-images).
set(CORVANTH_WINDOW_ICON ${PROJECT_SOURCE_DIR}/launcher/corvanth.ico)

# Carries the archive and the window icon as the launcher does, for an executable that carries
# nothing else.
function(corvanth_resource_archive_resource target)
  corvanth_program_resources(${target}
    RESOURCE RESOURCES 129 ${CORVANTH_RESOURCE_ARCHIVE}
    RESOURCE ICON 107 ${CORVANTH_WINDOW_ICON}
    DEPENDS resource-archive)
endfunction()
