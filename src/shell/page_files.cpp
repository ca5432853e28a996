/*
 * Answers the web view's requests for the page from compressed files held in memory. A request
 * passes the origin check, then a lookup by path that decompresses the match afresh each time, and
 * ends in a 200 with the bytes or a 404 with none. Both answers carry the security policy, a
 * string that registration puts on the heap and the request handler reads through its data
 * pointer.
 */
#include "shell/page_files.hpp"

#include <brotli/decode.h>

#include "media/media_request.hpp"

namespace rk::shell {

namespace {

std::string decompress(const EmbeddedPageFile& file) {
    std::string plain(file.plain_size, '\0');
    std::size_t size = plain.size();
    // `size` goes in as the room in the buffer and comes back as the bytes written.
    const auto result = BrotliDecoderDecompress(file.compressed.size(), file.compressed.data(), &size,
                                                reinterpret_cast<std::uint8_t*>(plain.data()));
    // A stream that decodes well but short passes the first test: 90 bytes where `plain_size` says
    // 100 leaves `size` at 90. g_error ends the process.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || size != plain.size())
        g_error("embedded page file %.*s is damaged", static_cast<int>(file.key.size()), file.key.data());
    return plain;
}

void finish_with_status(WebKitURISchemeRequest* request, int status, GBytes* bytes, std::string_view type,
                        const std::string& security_policy) {
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, status, nullptr);
    const std::string content_type(type);
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    // Also as a header, so that the page's fetch() sees the type it was served with.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
    soup_message_headers_append(headers, "Content-Security-Policy", security_policy.c_str());
    // The response takes over `headers`, so they are not released here.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

void serve_page_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& security_policy = *static_cast<const std::string*>(data);
    const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
    const std::string_view path = webkit_uri_scheme_request_get_path(request);
    auto plain = is_page_uri(uri) ? page_file(path) : std::nullopt;
    if (!plain) {
        GBytes* empty = g_bytes_new_static("", 0);
        finish_with_status(request, 404, empty, "text/plain", security_policy);
        g_bytes_unref(empty);
        return;
    }
    // `bytes` points into this string without copying it; the string is deleted with the last
    // reference to `bytes`, which the response's stream may hold after this function returns.
    auto* owned = new std::string(std::move(*plain));
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
    finish_with_status(request, 200, bytes, media::page_file_media_type(path == "/" ? "/index.html" : path),
                       security_policy);
    g_bytes_unref(bytes);
}

}  // namespace

std::optional<std::string> page_file(std::string_view key) {
    if (key == "/") key = "/index.html";
    for (const auto& file : embedded_page_files())
        if (file.key == key) return decompress(file);
    return std::nullopt;
}

bool is_page_uri(std::string_view uri) {
    return uri.starts_with(kPageOrigin) && uri.size() > kPageOrigin.size() && uri[kPageOrigin.size()] == '/';
}

void register_page_scheme(WebKitWebContext* context, std::string security_policy) {
    const std::string scheme(kPageScheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_page_request,
                                           new std::string(std::move(security_policy)),
                                           [](gpointer data) { delete static_cast<std::string*>(data); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace rk::shell
