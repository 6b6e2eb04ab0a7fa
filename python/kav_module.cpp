// The compiled half of the Python package kav: one class, a model with its
// own engine, whose methods hand back plain dictionaries of numpy arrays.
// The package's Python half (kav/__init__.py and its modules) makes the
// public classes, results, errors and warnings out of them.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "jcarlo_part_file.h"
#include "script_model.h"
#include "script_numbers.h"
#include "script_tables.h"

namespace py = pybind11;

// The name _kav has to match the name of the built extension, because Python looks for an init
// function made from it and the import fails otherwise.
PYBIND11_MODULE(_kav, module) {
  module.doc() = "The engine of kav, one model per Engine object.";
  // With MemoryError as the base, Python code can catch an escaping kav::store_exhausted by its
  // own name or as an ordinary out-of-memory error.
  py::register_exception<kav::store_exhausted>(module, "StoreExhausted", PyExc_MemoryError);
  // The number comes in as an array because a Python float has only 53 significant bits and would
  // round an 80-bit real before the conversion. Only the first element is read, so the array must
  // hold at least one.
  module.def(
      "decimal", [](const kav::real_array& x) { return kav::nearest_decimal(*x.data()); }, py::arg("x"),
      "The plain decimal the model reader reads back nearest to x (a 0-d longdouble array).");
  // Takes its number the same way as decimal, so that no bits are lost between numpy and the text.
  module.def(
      "exact_text", [](const kav::real_array& x) { return kav::exact_text(*x.data()); }, py::arg("x"),
      "Model text whose value is exactly x (a 0-d longdouble array).");
  // Works without an Engine, so a script can recover the model text from a part, build an Engine
  // from it and then hand the parts to monte_carlo_merge. The std::string argument takes Python
  // bytes unchanged, zero bytes included.
  module.def(
      "part_model_text",
      [](const std::string& bytes) {
        kav::part_file part;
        std::string problem;
        // Reaches Python as ValueError, with the decoder's own reason after the prefix.
        if (!kav::decode_part_file(bytes, part, problem)) throw pybind11::value_error("part file: " + problem);
        // The commands and segments of the part are dropped here; monte_carlo_merge decodes the
        // bytes again for them.
        return pybind11::make_tuple(part.model_text, part.part, part.parts);
      },
      py::arg("data"));
  // A function of the module itself, callable without an Engine.
  module.def("read_compadre", &kav::read_compadre_table, py::arg("path"), py::arg("descriptors"),
             "The matrices of a COMPADRE / COMADRE flat table, the rows set aside and the descriptors CSV.");
  // Matrices, variables and models are passed as the engine's own indices, which count from 1;
  // resolve turns a name into its kind and index. A text that does not compile is reported through
  // compile_error, so a script has to look there before it uses the model. No binding here
  // releases Python's lock, because the methods need it to build their results and release it
  // themselves around the engine's work.
  py::class_<kav::script_model>(module, "Engine")
      .def(py::init<const std::string&>(), py::arg("text"))
      .def_property_readonly("compile_error", &kav::script_model::compile_error)
      .def("take_output", &kav::script_model::take_output)
      .def("command", &kav::script_model::command, py::arg("word"), py::arg("args"))
      .def("run", &kav::script_model::run, py::arg("steps"), py::arg("every"), py::arg("vars"),
           py::arg("progress"))
      .def("monte_carlo", &kav::script_model::monte_carlo, py::arg("args"), py::arg("threads"),
           py::arg("progress"))
      .def("monte_carlo_part", &kav::script_model::monte_carlo_part, py::arg("args"), py::arg("threads"),
           py::arg("part"), py::arg("parts"), py::arg("progress"))
      .def("monte_carlo_merge", &kav::script_model::monte_carlo_merge, py::arg("parts"))
      .def("properties", &kav::script_model::properties, py::arg("matrix"))
      .def("sensitivities", &kav::script_model::sensitivities, py::arg("matrix"), py::arg("variable"))
      .def("spectrum", &kav::script_model::spectrum, py::arg("var"), py::arg("values"), py::arg("progress"))
      .def("correlation", &kav::script_model::correlation, py::arg("x"), py::arg("y"), py::arg("lags"),
           py::arg("steps"), py::arg("progress"))
      .def("lyapunov", &kav::script_model::lyapunov, py::arg("model"), py::arg("steps"), py::arg("lag"),
           py::arg("progress"))
      .def("stochastic_sensitivities", &kav::script_model::stochastic_sensitivities, py::arg("matrix"),
           py::arg("variable"), py::arg("steps"), py::arg("progress"))
      .def("landscape", &kav::script_model::landscape, py::arg("matrix"), py::arg("x"), py::arg("y"),
           py::arg("x_min"), py::arg("x_max"), py::arg("y_min"), py::arg("y_max"), py::arg("progress"))
      .def("multisite", &kav::script_model::multisite, py::arg("matrix"), py::arg("sites"))
      .def("age", &kav::script_model::age, py::arg("matrix"))
      .def("confidence_entries", &kav::script_model::confidence_entries, py::arg("matrix"), py::arg("sigma"),
           py::arg("z"))
      .def("confidence_parameters", &kav::script_model::confidence_parameters, py::arg("matrix"),
           py::arg("sigmas"), py::arg("z"))
      .def("transient", &kav::script_model::transient, py::arg("matrix"))
      .def("life_table", &kav::script_model::life_table, py::arg("matrix"), py::arg("stage"), py::arg("threshold"))
      .def("ltre_matrices", &kav::script_model::ltre_matrices, py::arg("reference"), py::arg("treatment"))
      .def("ltre_parameters", &kav::script_model::ltre_parameters, py::arg("matrix"), py::arg("parameters"))
      .def("small_noise", &kav::script_model::small_noise, py::arg("matrix"), py::arg("draws"), py::arg("steps"),
           py::arg("progress"))
      .def("viability", &kav::script_model::viability, py::arg("count"), py::arg("low"), py::arg("high"))
      .def("evaluate", &kav::script_model::evaluate, py::arg("text"))
      .def("resolve", &kav::script_model::resolve_name, py::arg("name"))
      .def("names", &kav::script_model::names, py::arg("kind"))
      .def("value", &kav::script_model::value, py::arg("kind"), py::arg("index"))
      .def("marks", &kav::script_model::marks, py::arg("matrix"))
      .def("text_variables", &kav::script_model::text_variables)
      .def_property_readonly("time", &kav::script_model::time)
      .def_property_readonly("first_model_matrix", &kav::script_model::first_model_matrix)
      .def_property_readonly("extinction_threshold", &kav::script_model::extinction_threshold)
      .def_property_readonly("escape_threshold", &kav::script_model::escape_threshold)
      .def_property("fast_variates", &kav::script_model::fast_variates, &kav::script_model::set_fast_variates)
      .def_property("threads", &kav::script_model::threads, &kav::script_model::set_threads);
}
