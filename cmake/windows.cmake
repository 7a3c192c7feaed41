# Windows build: KMC2615.dll on x86 port instructions, its import library,
# and the Wine test hooks. Included by the top-level CMakeLists.txt on WIN32.
