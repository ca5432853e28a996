/*
 * Passes the command line to rk::start_application and exits with its status.
 */
#include "app/start_application.hpp"

int main(int argc, char** argv) { return rk::start_application(argc, argv); }
