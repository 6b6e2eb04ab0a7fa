// kavc's Monte Carlo parts and merge:
//
//   kavc --part K/N MODEL COMMANDS PART   runs the session with every Monte
//                                         Carlo run doing its K-th share of
//                                         the trajectories; writes PART
//   kavc --part slurm MODEL COMMANDS PART K and N from a Slurm job array
//   kavc --merge OUTPUT PART...           writes OUTPUT as the session run
//                                         whole would have
//
// "%k" in PART stands for K. The merge checks every part first and writes
// nothing when one is missing, duplicated, damaged or of another session.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kav {

// Whether the command line asks for a part or a merge.
bool is_part_call(const std::vector<std::string>& args);

// Runs it; returns the exit status. `out` receives the merge's banner and
// the part's summary line, `err` the messages.
int run_part_call(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// K and N of a Slurm array task from its environment (SLURM_ARRAY_TASK_ID,
// SLURM_ARRAY_TASK_MIN, SLURM_ARRAY_TASK_COUNT); false with the problem.
bool slurm_part(const char* id, const char* min, const char* count, int32_t& part, int32_t& parts,
                std::string& problem);

}  // namespace kav
