"""kav: discrete-time population models from Python.

A model is compiled from model text (a file, a string, or a numpy matrix)
and owns its engine; runs, Monte Carlo runs and analyses return pandas
frames and small result objects over numpy arrays::

    import kav
    m = kav.Model.from_file("examples/pva.kav")
    course = m.run(100)                    # DataFrame indexed by t
    mc = m.monte_carlo(50, 1000, extinction=1)
    print(mc.models[0].extinction_probability)
"""
from ._analyses import (AgeResult, ConfidenceResult, CorrelationResult, LandscapeResult,
                        LyapunovResult, MultisiteResult, SpectrumResult, StochasticSensitivityResult)
from ._dynamics import (LifeTableResult, LtreResult, ModelViability, SmallNoiseResult,
                        TransientResult, ViabilityResult)
from ._errors import CompileError, EvaluationError, KavError, KavWarning
from ._model import Model
from ._parts import CarloPart, merge
from ._tables import TableModel, compadre_descriptors, read_compadre
from ._results import (CarloResult, ModelReport, ParameterRunFrame, PropertiesResult,
                       SensitivityResult)

__all__ = ["Model", "CarloPart", "merge", "read_compadre", "compadre_descriptors", "TableModel", "CompileError", "EvaluationError", "KavError", "KavWarning",
           "AgeResult", "ConfidenceResult", "CorrelationResult", "LandscapeResult", "LyapunovResult",
           "MultisiteResult", "SpectrumResult", "StochasticSensitivityResult",
           "CarloResult", "ModelReport", "ParameterRunFrame", "PropertiesResult", "SensitivityResult",
           "LifeTableResult", "LtreResult", "ModelViability", "SmallNoiseResult", "TransientResult",
           "ViabilityResult"]
