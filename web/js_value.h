// The few JavaScript values the page's wrapper handles (its choices and files in, its answers
// out), spelled as emscripten's embind spells them (emscripten::val), but without embind: its
// run-time JavaScript and its type registry were a large part of what a first visit downloads.
// A value is a handle into a table that web/engine_glue.js keeps; the functions at the end
// call into it. Included by one file only: the EM_JS functions are defined here.
#pragma once

#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

// clang-format off
EM_JS(int, pelmox_js_kept, (int kind, double number, const char* text, std::size_t size), {
    let value;
    switch (kind) {
        case 0: value = undefined; break;
        case 1: value = null; break;
        case 2: value = number; break;
        case 3: value = number !== 0; break;
        case 4: value = new TextDecoder().decode(HEAPU8.subarray(text, text + size)); break;
        case 5: value = HEAPU8.slice(text, text + size); break;
        case 6: value = {}; break;
        case 7: value = []; break;
        default: value = globalThis[new TextDecoder().decode(HEAPU8.subarray(text, text + size))];
    }
    return keepValue(value);
});
EM_JS(void, pelmox_js_release, (int handle), { releaseValue(handle); });
EM_JS(int, pelmox_js_copy, (int handle), { return keepValue(jsValues[handle]); });
EM_JS(int, pelmox_js_get, (int handle, int key), {
    return keepValue(jsValues[handle][jsValues[key]]);
});
EM_JS(void, pelmox_js_set, (int handle, int key, int value), {
    jsValues[handle][jsValues[key]] = jsValues[value];
});
EM_JS(void, pelmox_js_push, (int handle, int value), { jsValues[handle].push(jsValues[value]); });
EM_JS(double, pelmox_js_number, (int handle), { return Number(jsValues[handle]); });
EM_JS(int, pelmox_js_truthy, (int handle), { return jsValues[handle] ? 1 : 0; });
EM_JS(int, pelmox_js_kind, (int handle), {
    const value = jsValues[handle];
    return value === undefined ? 0 : value === null ? 1 : 2;
});
// The bytes of a string (as UTF-8) or of a byte array, made ready for bytesInto().
EM_JS(std::size_t, pelmox_js_byte_count, (int handle), {
    const value = jsValues[handle];
    stagedBytes = typeof value === "string" ? new TextEncoder().encode(value)
                                            : new Uint8Array(value);
    return stagedBytes.length;
});
EM_JS(void, pelmox_js_bytes_into, (char* to), { HEAPU8.set(stagedBytes, to); stagedBytes = null; });
// clang-format on

namespace emscripten {

struct memory_view {
    std::size_t size;
    const void* data;
};

template <typename T>
memory_view typed_memory_view(std::size_t size, const T* data) {
    return {size * sizeof(T), data};
}

class val {
public:
    static val undefined() { return val(Handle{pelmox_js_kept(0, 0, nullptr, 0)}); }
    static val null() { return val(Handle{pelmox_js_kept(1, 0, nullptr, 0)}); }
    static val object() { return val(Handle{pelmox_js_kept(6, 0, nullptr, 0)}); }
    static val array() { return val(Handle{pelmox_js_kept(7, 0, nullptr, 0)}); }
    static val global(const char* name) {
        return val(Handle{pelmox_js_kept(8, 0, name, std::char_traits<char>::length(name))});
    }
    // A handle that the glue gave, which this value now owns.
    static val take(int handle) { return val(Handle{handle}); }

    val(const std::string& text) : handle_(pelmox_js_kept(4, 0, text.data(), text.size())) {}
    val(const char* text)
        : handle_(pelmox_js_kept(4, 0, text, std::char_traits<char>::length(text))) {}
    val(bool b) : handle_(pelmox_js_kept(3, b ? 1 : 0, nullptr, 0)) {}
    val(int n) : handle_(pelmox_js_kept(2, n, nullptr, 0)) {}
    val(unsigned n) : handle_(pelmox_js_kept(2, n, nullptr, 0)) {}
    val(long n) : handle_(pelmox_js_kept(2, static_cast<double>(n), nullptr, 0)) {}
    val(unsigned long n) : handle_(pelmox_js_kept(2, static_cast<double>(n), nullptr, 0)) {}
    val(double n) : handle_(pelmox_js_kept(2, n, nullptr, 0)) {}

    val(const val& other) : handle_(pelmox_js_copy(other.handle_)) {}
    val(val&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}
    val& operator=(val other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    ~val() {
        if (handle_ >= 0) {
            pelmox_js_release(handle_);
        }
    }

    template <typename Key>
    val operator[](const Key& key) const {
        return val(Handle{pelmox_js_get(handle_, val(key).handle_)});
    }
    template <typename Key, typename Value>
    void set(const Key& key, const Value& value) {
        pelmox_js_set(handle_, val(key).handle_, val(value).handle_);
    }
    // Only push is called on a value: "push" is the one method name this takes.
    template <typename Result, typename Value>
    Result call(const char* method, const Value& value) {
        static_cast<void>(method);
        pelmox_js_push(handle_, val(value).handle_);
    }
    // A copy of the bytes a view shows, in a new array of the type this value names (the
    // page's Uint8Array).
    val new_(const memory_view& view) const {
        return val(Handle{pelmox_js_kept(5, 0, static_cast<const char*>(view.data), view.size)});
    }

    bool isUndefined() const { return pelmox_js_kind(handle_) == 0; }
    bool isNull() const { return pelmox_js_kind(handle_) == 1; }

    template <typename T>
    T as() const {
        if constexpr (std::is_same_v<T, std::string>) {
            std::string bytes(pelmox_js_byte_count(handle_), '\0');
            pelmox_js_bytes_into(bytes.data());
            return bytes;
        } else if constexpr (std::is_same_v<T, bool>) {
            return pelmox_js_truthy(handle_) != 0;
        } else {
            return static_cast<T>(pelmox_js_number(handle_));
        }
    }

    // Hands the value to the glue, which takes it out of the table.
    int release() && { return std::exchange(handle_, -1); }

private:
    struct Handle {
        int handle;
    };
    explicit val(Handle kept) : handle_(kept.handle) {}
    int handle_;
};

}  // namespace emscripten
