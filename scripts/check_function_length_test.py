#!/usr/bin/env python3
"""What check-function-length.py measures, on small sources."""
import importlib.util
import pathlib
import unittest

_spec = importlib.util.spec_from_file_location(
    "check_function_length", pathlib.Path(__file__).resolve().parent / "check-function-length.py")
check = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check)


def lengths(source):
    """{head: body lines} of the functions of source."""
    return {check.head(what): length for length, _, what in check.measure("x.cpp", source)}


def body(lines, text="    f();"):
    return "\n".join([text] * lines)


class FunctionLength(unittest.TestCase):
    def test_body_lines_lie_strictly_between_the_braces(self):
        source = f"int a()\n{{\n{body(80)}\n}}\n\nint b(int x)\n{{\n{body(81)}\n}}\n"
        self.assertEqual(lengths(source), {"int a()": 80, "int b(int x)": 81})

    def test_tables_between_clang_format_off_and_on_are_not_counted(self):
        source = ("QList<Row> rows()\n{\n    // clang-format off\n" + body(100, '    {"a", 1},') +
                  "\n    // clang-format on\n    return {};\n}\n")
        self.assertEqual(lengths(source), {"QList<Row> rows()": 1})

    def test_kinds_of_functions(self):
        cases = [
            # A test case of GoogleTest.
            ("TEST_F(Fixture, Name)\n{\n    EXPECT_TRUE(true);\n}\n", {"TEST_F(Fixture, Name)": 1}),
            # The body after an initializer list with a braced member.
            ("A::A(int x) : B(x), m_x{x}, m_y(2)\n{\n    go();\n    on();\n}\n", {"A::A(int x)": 2}),
            # Members of a class, after a template with a default and a {} default argument.
            ("class C : public D\n{\npublic:\n    template <class T = int> T *t() const { return nullptr; }\n"
             "    void f(const QString &s = {}) const\n    {\n        g();\n    }\n};\n",
             {"T *t()": 0, "void f(const QString &s = {})": 1}),
            # A lambda and a local block belong to their function.
            ("void f()\n{\n    auto l = [](int) {\n        return 1;\n    };\n    {\n        l(2);\n    }\n}\n",
             {"void f()": 6}),
            # Inside an anonymous namespace after a macro without a semicolon.
            ("Q_DECLARE_METATYPE(X)\nnamespace {\nint g() noexcept\n{\n    return 1;\n}\n}\n", {"int g()": 1}),
        ]
        for source, expected in cases:
            with self.subTest(source=source):
                self.assertEqual(lengths(source), expected)

    def test_data_and_braces_in_literals_are_no_functions(self):
        source = ('enum class E { A, B };\nconst QStringList kNames = {u"a"_s, u"b"_s};\n'
                  'const char *kRaw = R"(} { ")";\n'
                  "int h()\n{\n    // }\n    return '{' + \"}\";\n}\n")
        self.assertEqual(lengths(source), {"int h()": 2})

    def test_unbalanced_braces_are_reported(self):
        for source in ("void f()\n{\n#if A\n    if (a) {\n#else\n    if (b) {\n#endif\n    }\n}\n", "}\n"):
            with self.subTest(source=source):
                self.assertRaises(ValueError, check.measure, "x.cpp", source)


if __name__ == "__main__":
    unittest.main()
