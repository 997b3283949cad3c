# entry grid tests
