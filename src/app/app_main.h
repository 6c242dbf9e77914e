#pragma once

// The whole program: command line, single instance, logging, store, services, then the
// window or the headless run. Gives the process's exit status.
int appMain(int argc, char* argv[]);
