# Qt Test programs of the control layer's widgets, each built from its own file, linked only to
# the control layer and driven by real key and mouse events on the offscreen platform.
foreach(name edit checklist menu application layout)
  varnok_add_qtest(controls_${name}_qtest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}_qtest.cpp ${CMAKE_CURRENT_LIST_DIR}/EventLog.h
    LIBS varnok_controls)
endforeach()
