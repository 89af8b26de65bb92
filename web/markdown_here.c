/* The engine the page loads once Markdown notes come: md4c is linked beside it. */
const int pelmox_markdown_here = 1;
