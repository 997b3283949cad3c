# Report engine tests; REPORT_TEST_DATA_DIR holds the sample templates.
function(pellomar_report_test name label)
  pellomar_add_test(NAME ${name} LABEL ${label}
    SOURCES report/${name}.cpp report/ReportTestData.h
    LIBS pellomar_report pellomar_report_host ${ARGN})
  target_compile_definitions(${name} PRIVATE REPORT_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/report/data")
endfunction()

pellomar_report_test(ReportExpressionTest unit)
pellomar_report_test(ReportLayoutTest unit)
pellomar_report_test(ReportTemplateTest unit)
pellomar_report_test(ReportExportTest integration)
pellomar_report_test(ReportPrintTest integration ${CUPS_LIBRARY})
target_include_directories(ReportPrintTest PRIVATE ${CUPS_INCLUDE_DIR})
pellomar_report_test(ReportPreviewTest gui)
pellomar_report_test(ReportRendererTest integration)
target_compile_definitions(ReportRendererTest PRIVATE PELLOMAR_REPORT_BINARY="$<TARGET_FILE:pellomar-report>")
add_dependencies(ReportRendererTest pellomar-report)
pellomar_report_test(ReportDesignerTest gui pellomar_report_designer pellomar_prompt)
# The designer on the delivery note, to look at by eye (not a test): run under Xvfb.
add_executable(designer_screenshot report/designer_screenshot.cpp report/ReportTestData.h)
target_link_libraries(designer_screenshot PRIVATE pellomar_report pellomar_report_designer pellomar_report_host pellomar_ui Qt6::Test)
target_compile_definitions(designer_screenshot PRIVATE REPORT_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/report/data")
