// The main of the benchmarks that need nothing of their own before they run.
#include "BenchRun.h"

int main(int argc, char** argv)
{
    return morwick::bench::runBenchmarks(argc, argv);
}
