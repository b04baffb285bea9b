/*
 * Flattens the parts of input and output directives into lists: fields and strings follow the
 * constructor's order, while children put the content type first and the type after the options.
 */
#include "parser/ast/header/directives/InputOutputDirectives.h"

namespace korvane::parser::ast {

void InputOutputDirective::appendFormatFields(std::vector<const AstNode*>& out) const {
  out.push_back(dataFormat);
  out.push_back(mime);
  // Absent options add no entry, not even a null, so positions after them shift; sameShape
  // compares option presence and count, which keeps two matching directives aligned.
  if (options)
    out.insert(out.end(), options->begin(), options->end());
  out.push_back(wtype);
  appendAnnotationFields(out);
}

void InputOutputDirective::appendFormatStrings(std::vector<utils::Text>& out, int depth) const {
  out.push_back(optionalFieldString(dataFormat, depth));
  out.push_back(optionalFieldString(mime, depth));
  out.push_back(options ? listFieldString(*options, depth) : utils::Text(u"None"));
  out.push_back(optionalFieldString(wtype, depth));
  appendAnnotationsString(out, depth);
}

void InputDirective::appendChildren(NodeList& out) const {
  pushOpt(out, mime);
  out.push_back(variable);
  pushOpt(out, dataFormat);
  if (options)
    pushAll(out, *options);
  pushOpt(out, wtype);
  appendAnnotations(out);
}

void OutputDirective::appendChildren(NodeList& out) const {
  pushOpt(out, mime);
  pushOpt(out, dataFormat);
  if (options)
    pushAll(out, *options);
  pushOpt(out, wtype);
  appendAnnotations(out);
}

} // namespace korvane::parser::ast
