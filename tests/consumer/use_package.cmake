find_package(BigFP 1.0 CONFIG REQUIRED)
