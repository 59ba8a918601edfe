/*
 * Creates a unique folder under the system temp directory with mkdtemp and removes it, with
 * everything in it, when the object is destroyed. Copying is deleted, so exactly one object owns
 * that removal.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh temporary folder for one test, removed with the object.
class TestFolder {
 public:
  TestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tivel-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place; if it fails, m_path stays default-constructed.
    m_path = ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
  }
  ~TestFolder() {
    std::error_code ec;
    // Owner permissions are added back first, so a test that locked the folder down does not stop
    // remove_all; errors go into ec instead of being thrown.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

 private:
  std::filesystem::path m_path;
};
