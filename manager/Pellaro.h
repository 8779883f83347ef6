#pragma once

// Starts Pellaro: one instance per user and installation, the hidden main form with its tray
// icon, the server. Returns the program's exit code.
int RunPellaro(int argc, char *argv[]);
