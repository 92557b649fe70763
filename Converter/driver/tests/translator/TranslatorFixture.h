// Shared set-up of the translator tests: fresh settings (the kept ones
// included), the three channels captured, a scratch folder, and helpers to
// write files and run the translator with an argument list.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Converter/driver/TranslatorSettings.h"
#include "Converter/driver/TranslatorStreams.h"

// Isolates a test from process-wide state by swapping the global settings and streams for its own.
// SetUp resets the settings, remembers the current streams and redirects them to string buffers,
// which takeOut and takeErr drain; TearDown undoes this. A derived fixture has to call this SetUp
// before it uses path or write, which need the folder made here.
class TranslatorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    translatorSettings() = TranslatorSettings();
    saved_ = translatorStreams();
    // The first and third channels share out_, so takeOut returns both in the order written.
    translatorStreams() = TranslatorStreams{&out_, &err_, &out_};
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterized tests have slashes in their names, which would nest folders: Set/Case_Reads/0
    // becomes Set_Case_Reads_0.
    for (char& c : name)
      if (c == '/') c = '_';
    folder_ = std::filesystem::temp_directory_path() / ("norvane-translator-" + std::to_string(::getpid())) / name;
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    // Without this the global streams would point at out_ and err_ after the fixture is destroyed.
    translatorStreams() = saved_;
    translatorSettings() = TranslatorSettings();
    std::filesystem::remove_all(folder_);
  }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  std::string write(const std::string& name, const std::string& text) const {
    std::filesystem::path p = folder_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string takeOut() {
    std::string text = out_.str();
    out_.str("");
    return text;
  }
  std::string takeErr() {
    std::string text = err_.str();
    err_.str("");
    return text;
  }

  std::ostringstream out_, err_;
  std::filesystem::path folder_;

 private:
  TranslatorStreams saved_{};
};
