// Type values written as Korvane type text, for the tests of the type operations.
//
//   test::TypeTexts types({"Array<T>", "String | T", "{a: U}"});
//   TarnelType* array = types.typeOf("Array<T>");
//
// The texts of one table are converted within one generic declaration with the parameters
// <T, U>, as the property values of one object type, so every T of a table is the same
// TypeParameter object (the concrete copy the scope graph's resolver hands out, with an instance
// id); abstractOf() gives a text with the abstract parameters instead (no instance id). Names of
// other types resolve through the script's own `type` directives (`declarations`) and the
// standard library, as named references. The script runs through the whole script chain in a
// request store that this object opens for its lifetime: construct it on the thread that uses
// the types (or open store() there), after any store the test opened before.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/types/ObjectTypeNode.h"
#include "parser/phase/LibraryPipelineSupport.h"
#include "scope/AstNavigator.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "ts/ScopeGraphTypeReferenceResolver.h"
#include "ts/TarnelType.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"

namespace korvane::test {

class TypeTexts {
 public:
  // `texts`: the table's type texts (repeats are converted once); `declarations`: header
  // directives the texts may name ("type A = B\ntype B = A"); `parameters`: the parameter list
  // of the declaration the texts are converted in.
  explicit TypeTexts(const std::vector<std::string>& texts, const std::string& declarations = "",
                     const std::string& parameters = "T, U") {
    std::string script = declarations + "\ntype TypeTexts__<" + parameters + "> = {\n";
    std::vector<std::string> keys;
    for (const std::string& text : texts) {
      if (index_.count(text) != 0)
        continue;
      index_[text] = keys.size();
      keys.push_back(text);
      script += "  t" + std::to_string(keys.size() - 1) + ": " + text + ",\n";
    }
    script += "}\n---\nnull";
    auto result = pipeline().compile(script);
    const std::vector<std::string> messages = pipeline().messages();
    if (!result.hasResult() || pipeline().last().messageCollector().hasErrors()) {
      std::string all;
      for (const std::string& m : messages)
        all += m + "\n";
      ADD_FAILURE() << "the type texts do not compile:\n" << script << "\n" << all;
      return;
    }
    navigator_ = result.getResult().scope;
    resolver_ = &ts::referenceResolverOf(*navigator_);
    for (parser::ast::AstNode* node :
         navigator_->rootScope().astNavigator().allWithType<parser::ast::TypeDirective>()) {
      const auto* directive = parser::ast::cast<parser::ast::TypeDirective>(node);
      if (directive->variable->name != u"TypeTexts__")
        continue;
      const auto* object = parser::ast::cast<parser::ast::ObjectTypeNode>(directive->typeExpression);
      for (const parser::ast::TarnelTypeNode* property : object->properties) {
        const auto* pair = parser::ast::cast<parser::ast::KeyValueTypeNode>(property);
        types_.push_back(resolver_->toConcreteTypeParam(ts::TarnelType::apply(*pair->value, *resolver_)));
      }
    }
  }
  TypeTexts(const TypeTexts&) = delete;
  TypeTexts& operator=(const TypeTexts&) = delete;

  // The texts of the given members of every row of a table, null members left out.
  template <class Row, class... Members>
  static std::vector<std::string> of(const std::vector<Row>& rows, Members... members) {
    std::vector<std::string> texts;
    for (const Row& row : rows)
      for (const char* text : {(row.*members)...})
        if (text != nullptr)
          texts.emplace_back(text);
    return texts;
  }

  // The value of the text, its parameters the concrete ones.
  ts::TarnelType* typeOf(const std::string& text) const {
    auto it = index_.find(text);
    if (it == index_.end() || it->second >= types_.size()) {
      ADD_FAILURE() << "no type for the text " << text;
      return nullptr;
    }
    return types_[it->second];
  }
  // The value of the text with the abstract parameters.
  ts::TarnelType* abstractOf(const std::string& text) const {
    ts::TarnelType* type = typeOf(text);
    return type != nullptr ? resolver_->toAbstractType(type) : nullptr;
  }

  ts::TypeStore& store() { return store_; }

 private:
  // One pipeline for the whole test run: the standard library is loaded once.
  static parser::phase::test::LibraryPipeline& pipeline() {
    static parser::phase::test::LibraryPipeline* const instance = new parser::phase::test::LibraryPipeline();
    return *instance;
  }

  utils::Arena arena_;
  ts::TypeStore store_{arena_};
  ts::TypeStoreScope open_{store_};
  const scope::ScopesNavigator* navigator_ = nullptr;
  ts::ScopeGraphTypeReferenceResolver* resolver_ = nullptr;
  std::map<std::string, size_t> index_;
  std::vector<ts::TarnelType*> types_;
};

} // namespace korvane::test
