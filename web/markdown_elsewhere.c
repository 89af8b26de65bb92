/* The engine the first visit loads has no Markdown parser: md4c is a tenth of the module, and
   most notes are plain text. The wrapper asks pelmox_markdown_here before it reads Markdown and
   answers that the page must use the other build (pelmox-markdown.js) instead, so this parse
   is never called; it fails, should it be. */
#include <md4c.h>

const int pelmox_markdown_here = 0;

int md_parse(const MD_CHAR* text, MD_SIZE size, const MD_PARSER* parser, void* userdata) {
    (void)text;
    (void)size;
    (void)parser;
    (void)userdata;
    return -1;
}
