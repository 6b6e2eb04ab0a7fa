// Initialisation and the time step. initialise sets time 0 and every
// initial value and builds the update order of the derived variables (the
// variables defined by expressions) from their mutual references, so that
// each is computed after those it refers to. advance_step updates all models
// and relations synchronously from the previous state, then the derived
// variables in update order, and records every variable's statistics.
// reinitialise restarts a trajectory cheaply for Monte Carlo runs.
//
// initialise also prepares the step plan (models, free relations, state
// variables), so advance_step does no lookups and allocates nothing.
#pragma once

#include <cstdint>

namespace kav {

struct engine;

// Full initialisation at time 0; reseeds the model generator from the
// current seed.
void initialise(engine& e);

// Back to time 0 for a new trajectory: reseeds, restores initial values and
// re-evaluates the derived variables and the matrix entries at time 0; no
// checks, no new update order. With an unchanged seed the state, generator
// included, is the state initialise left.
void reinitialise(engine& e);

// One time step of every model, free relation and derived variable.
void advance_step(engine& e);

// Evaluates every entry of matrix m, row by row, into its current value.
void evaluate_matrix(engine& e, int32_t m);

// Evaluates every variable of the update order into its current value,
// without recording statistics.
void evaluate_derived(engine& e);

// Builds the dependency table and, when no error is met, the update order
// (step of initialise, exposed for its tests).
void build_update_order(engine& e);

// False when a variable's definition refers back to itself, through other
// variables or user functions; the cycle has then been reported ("cycling
// definition of variable x"). Lets a command refuse a definition that would
// close a cycle before anything else changes. Leaves the error flag clear.
bool definitions_acyclic(engine& e);

}  // namespace kav
