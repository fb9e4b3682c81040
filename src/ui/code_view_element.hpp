#pragma once
// The code viewer canvas as an element of the view: each frame it turns the
// toolkit's pointer, wheel and modifier input into canvas actions, draws the
// picture from its cache (rebuilding it only when the cache is stale) and
// hands the actions to the view as messages.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/code_view.hpp"
#include "ui/element.hpp"

namespace brisklane::ui {

// One frame of the widget in `bounds`; the actions it asks of the update.
std::vector<CodeViewAction> run_code_view(const std::string& id, const CodeView& view,
                                          CodeViewCache& cache, const Rect& bounds);

// `lines` is kept alive with the element; the view reads it through `view`.
template <class M>
Element<M> code_view_canvas(std::string id, CodeView view, std::shared_ptr<const CodeLines> lines,
                            CodeViewCache& cache,
                            std::function<M(const CodeViewAction&)> to_message) {
  view.lines = lines.get();
  return Element<M>::canvas(
      Fill, Fill,
      [id = std::move(id), view = std::move(view), lines = std::move(lines), &cache,
       to_message = std::move(to_message)](const Rect& r, std::vector<M>& emitted) {
        for (const CodeViewAction& a : run_code_view(id, view, cache, r))
          emitted.push_back(to_message(a));
      });
}

}  // namespace brisklane::ui
