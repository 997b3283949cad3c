# columns tests
