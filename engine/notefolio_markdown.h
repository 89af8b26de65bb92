// A NoteFolio file written out as Markdown notes, so that converting them again gives the same
// variable: the name line, then each card as a heading (# Title) followed by its lines, with
// the calculator's bullets (· ) as Markdown's (- ) and whatever Markdown would read as markup
// escaped. The text is UTF-8 without a byte-order mark, as Markdown editors write it.
#pragma once

#include <string_view>

#include "engine/notefolio_data.h"
#include "engine/notefolio_text.h"

namespace pelmox {

// The Markdown notes of a NoteFolio file; `losses` names each place where converting them again
// would not give the same variable. With `pages`, the cards are a Text Editor document's pages,
// where an empty page comes back empty whether its card holds an empty line or nothing.
NoteFolioText noteFolioMarkdown(const NoteFolioFile& file, std::string_view lineEnd = kHostLineEnd,
                                bool pages = false);

}  // namespace pelmox
