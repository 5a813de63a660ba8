#pragma once
// `miran optimize ...` and `miran tolerance ...`: argv as after `miran`. Exit statuses 0 every
// goal met, 1 an output not written, 2 refused, 3 a goal missed (named on standard error).
namespace miran::batch {

int optimize_main(int argc, char** argv);
int tolerance_main(int argc, char** argv);

}  // namespace miran::batch
