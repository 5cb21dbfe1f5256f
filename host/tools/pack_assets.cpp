// qiongli-pack-assets: compresses every file of the page folder with Brotli
// into one blob and writes the table that the host links in.
//
//   qiongli-pack-assets --input DIR --output DIR --name NAME [--stamp FILE] [--quality Q]
//
// Writes NAME.bin (the blob) and NAME.cpp (an .incbin of the blob and the
// table behind qiongli::host::generated::NAME()). The folder is listed on
// every run; when no file, size, time or the stamp changed, nothing is
// rewritten, so the host is only re-linked when the page really changed.
#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "asset_store.h"

namespace fs = std::filesystem;

namespace {

struct Source {
  std::string path;  // "/assets/tree.svg"
  fs::path file;
  std::uintmax_t size = 0;
  long long mtime = 0;
  std::string compressed;
};

long long mtimeOf(const fs::path& p) {
  return static_cast<long long>(fs::last_write_time(p).time_since_epoch().count());
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool writeIfChanged(const fs::path& p, const std::string& content) {
  std::error_code ec;
  if (fs::exists(p, ec) && fs::file_size(p, ec) == content.size() && readAll(p) == content) return false;
  fs::path tmp = p;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  fs::rename(tmp, p);
  return true;
}

// Octal escapes cannot run into the next character the way \x escapes do.
std::string cString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F && c != '?') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

bool isTextType(const std::string& type) {
  return type.rfind("text/", 0) == 0 || type == "image/svg+xml" || type == "application/json";
}

std::string compress(const std::string& data, int quality, bool text) {
  size_t capacity = BrotliEncoderMaxCompressedSize(data.size());
  if (capacity == 0) capacity = data.size() + 1024;
  std::string out(capacity, '\0');
  size_t size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC,
                             data.size(), reinterpret_cast<const uint8_t*>(data.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data())))
    throw std::runtime_error("brotli failed");
  out.resize(size);
  return out;
}

int usage() {
  std::cerr << "usage: qiongli-pack-assets --input DIR --output DIR --name NAME [--stamp FILE] [--quality 0-11]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path input, output, stamp;
  std::string name;
  int quality = 11;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return usage();
    std::string v = argv[++i];
    if (a == "--input") input = v;
    else if (a == "--output") output = v;
    else if (a == "--name") name = v;
    else if (a == "--stamp") stamp = v;
    else if (a == "--quality") quality = std::stoi(v);
    else return usage();
  }
  if (input.empty() || output.empty() || name.empty() || quality < 0 || quality > 11) return usage();
  if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos)
    return usage();

  try {
    if (!fs::is_directory(input)) {
      std::cerr << "qiongli-pack-assets: page folder " << input << " does not exist (build the page first)\n";
      return 1;
    }
    std::vector<Source> sources;
    for (auto it = fs::recursive_directory_iterator(input); it != fs::recursive_directory_iterator(); ++it) {
      std::string leaf = it->path().filename().string();
      // Editor and system leftovers (".DS_Store", "x.swp") are not the page.
      if (!leaf.empty() && leaf.front() == '.') {
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file()) continue;
      Source s;
      s.path = "/" + fs::relative(it->path(), input).generic_string();
      s.file = it->path();
      s.size = it->file_size();
      s.mtime = mtimeOf(it->path());
      sources.push_back(std::move(s));
    }
    std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.path < b.path; });
    if (std::none_of(sources.begin(), sources.end(), [](const Source& s) { return s.path == "/index.html"; })) {
      std::cerr << "qiongli-pack-assets: " << input << " has no index.html\n";
      return 1;
    }

    std::ostringstream manifest;
    manifest << "qiongli-pack-assets 1 quality " << quality << " input " << fs::absolute(input).string() << "\n";
    if (!stamp.empty() && fs::exists(stamp)) manifest << "stamp " << mtimeOf(stamp) << "\n";
    for (const auto& s : sources) manifest << s.path << "\t" << s.size << "\t" << s.mtime << "\n";
    fs::create_directories(output);
    fs::path manifestFile = output / (name + ".manifest");
    fs::path binFile = output / (name + ".bin");
    if (fs::exists(manifestFile) && fs::exists(binFile) && fs::exists(output / (name + ".cpp")) &&
        readAll(manifestFile) == manifest.str())
      return 0;

    // Brotli at its best is slow; spread the files over the cores.
    std::atomic<size_t> next{0};
    std::vector<std::string> errors(sources.size());
    auto work = [&] {
      for (size_t i; (i = next++) < sources.size();) {
        try {
          std::string data = readAll(sources[i].file);
          sources[i].size = data.size();
          // Quality 11 runs at well under 1 MB/s; the big program file
          // would hold up every build for a few percent of size.
          int q = data.size() > (1u << 20) ? std::min(quality, 9) : quality;
          sources[i].compressed = compress(data, q, isTextType(qiongli::host::contentTypeFor(sources[i].path)));
        } catch (const std::exception& e) {
          errors[i] = e.what();
        }
      }
    };
    unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    for (const auto& e : errors)
      if (!e.empty()) throw std::runtime_error(e);

    std::string blob;
    std::ostringstream table;
    table << "// Generated by qiongli-pack-assets from " << fs::absolute(input).generic_string() << "; do not edit.\n"
          << "#include \"asset_store.h\"\n\n"
          // .incbin keeps megabytes of page out of the compiler's hands.
          << "__asm__(\n"
          << "    \".section .rodata\\n\"\n"
          << "    \".global qiongli_blob_" << name << "\\n\"\n"
          << "    \".type qiongli_blob_" << name << ", @object\\n\"\n"
          << "    \".balign 16\\n\"\n"
          << "    \"qiongli_blob_" << name << ":\\n\"\n"
          << "    \".incbin \\\"" << fs::absolute(binFile).generic_string() << "\\\"\\n\"\n"
          << "    \".size qiongli_blob_" << name << ", . - qiongli_blob_" << name << "\\n\"\n"
          << "    \".previous\\n\");\n\n"
          << "extern \"C\" const unsigned char qiongli_blob_" << name << "[];\n\n"
          << "namespace {\nconst qiongli::host::PackedAsset kEntries[] = {\n";
    size_t original = 0;
    for (const auto& s : sources) {
      while (blob.size() % 4) blob += '\0';
      table << "    {" << cString(s.path) << ", " << cString(qiongli::host::contentTypeFor(s.path)) << ", "
            << blob.size() << "u, " << s.compressed.size() << "u, " << s.size << "u},\n";
      blob += s.compressed;
      original += s.size;
    }
    table << "};\n}  // namespace\n\nnamespace qiongli::host::generated {\n"
          << "AssetTable " << name << "() {\n"
          << "  return AssetTable{kEntries, sizeof kEntries / sizeof *kEntries, qiongli_blob_" << name << "};\n"
          << "}\n}  // namespace qiongli::host::generated\n";
    if (blob.empty()) blob += '\0';

    writeIfChanged(binFile, blob);
    writeIfChanged(output / (name + ".cpp"), table.str());
    writeIfChanged(manifestFile, manifest.str());
    std::cout << "qiongli-pack-assets: " << sources.size() << " files, " << original << " -> " << blob.size()
              << " bytes (" << name << ")\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "qiongli-pack-assets: " << e.what() << "\n";
    return 1;
  }
}
