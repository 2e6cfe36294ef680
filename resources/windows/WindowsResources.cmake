enable_language(RC)

# The resources of a Windows program: MAINICON (the project's icon), a VERSIONINFO record with
# the program's name and version, and the manifest (common controls 6 for visual styles,
# per-monitor DPI awareness, no elevation).
#   varnok_windows_resources(<target> <file name without .exe> <description>)
function(varnok_windows_resources target name description)
  set(VARNOK_FILE_NAME ${name})
  set(VARNOK_FILE_DESCRIPTION ${description})
  set(VARNOK_ICON_FILE ${PROJECT_SOURCE_DIR}/resources/icon/MAINICON.ico)
  set(VARNOK_FILE_VERSION_DOTS ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  set(VARNOK_FILE_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(VARNOK_MANIFEST_FILE ${dir}/${name}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/resources/windows/varnok-dmflags.manifest.in ${VARNOK_MANIFEST_FILE} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/resources/windows/varnok-dmflags.rc.in ${dir}/${name}.rc @ONLY)
  target_sources(${target} PRIVATE ${dir}/${name}.rc)
  set_property(SOURCE ${dir}/${name}.rc APPEND PROPERTY OBJECT_DEPENDS ${VARNOK_ICON_FILE} ${VARNOK_MANIFEST_FILE})
endfunction()
