"""The exceptions and the warning class of the package."""


class KavError(Exception):
    """An error of the model's engine."""


class CompileError(KavError):
    """The model text did not compile: the first error, as kavc shows it.

    Attributes: line (1-based line number), text (the offending text),
    message (what is wrong with it).
    """

    def __init__(self, line, text, message):
        super().__init__(f"line {line}: {text}: {message}" if text else f"line {line}: {message}")
        self.line = line
        self.text = text
        self.message = message


class EvaluationError(KavError, ArithmeticError):
    """An expression or an analysis failed; the message is the engine's."""


class KavWarning(UserWarning):
    """A message the programs write and go on after (an evaluation or math
    error during a run, an eigenvector that failed...)."""
