// screen_check: looks at screenshots of the running game and says whether the screen shows what
// it must. Every figure it measures is printed, so a failing run tells how far off it was.
//
//   screen_check --layout Session.json start IMAGE        the start screen
//   screen_check --layout Session.json play IMAGE         a frame of play
//   screen_check --layout Session.json explosion IMAGE    a blast in front of the car, HUD shown
//   screen_check --layout Session.json languages EN ZH    two start screens in two languages
//   screen_check --layout Menu.json menu IMAGE            the main menu
//   screen_check --layout Menu.json menu_languages EN ZH  the main menu in two languages
//   screen_check --layout Garage.json garage IMAGE        the garage
//   screen_check --layout MissionLevel.json mission IMAGE a mission under way
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "Layout.h"
#include "Picture.h"

namespace screens {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

// The widgets the checks look at, by their place in the session template.
const char* const kTitle = "Canvas/PanelStart/Title";
const char* const kStart = "Canvas/PanelStart/btnStart";
const char* const kStartLabel = "Canvas/PanelStart/btnStart/Label";
// Both language buttons fill the same place; only the one for the other language is shown.
const char* const kLanguageLabel = "Canvas/Languages/btnEng/Label";
const char* const kScores = "Canvas/PanelGame/labelScores";
const char* const kPause = "Canvas/PanelGame/btnPause";
const char* const kPauseLabel = "Canvas/PanelGame/btnPause/Label";
// The labels drawn straight over the world, with nothing of their own behind them.
const char* const kHud[] = {"Canvas/PanelGame/labelScores", "Canvas/PanelGame/HealthCaption",
                            "Canvas/PanelGame/labelH", "Canvas/PanelGame/AmmoCaption", "Canvas/PanelGame/labelB"};
const char* const kBestScores = "Canvas/PanelGameOver/labelBestScores";
const char* const kTotalScores = "Canvas/PanelGameOver/labelTotalScores";
const char* const kPlayAgain = "Canvas/PanelGameOver/btnPlayAgain";
const char* const kPlayAgainLabel = "Canvas/PanelGameOver/btnPlayAgain/Label";

// The career screens, by their place in their own templates.
const char* const kMenuTitle = "Canvas/Title";
const char* const kMenuButtons[] = {"Canvas/Buttons/btnArcade", "Canvas/Buttons/btnGarage",
                                    "Canvas/Buttons/btnShowroom", "Canvas/Buttons/btnMissions"};
const char* const kMenuLabels[] = {"Canvas/Buttons/btnArcade/Label", "Canvas/Buttons/btnGarage/Label",
                                   "Canvas/Buttons/btnShowroom/Label", "Canvas/Buttons/btnMissions/Label"};
const char* const kGarageTexts[] = {"Canvas/Caption", "Canvas/labelCar", "Canvas/labelStats",
                                    "Canvas/btnBack/Label"};
const char* const kGarageKinds[] = {"Canvas/Upgrades/btnKind0", "Canvas/Upgrades/btnKind2",
                                    "Canvas/Upgrades/btnKind4"};
const char* const kGarageKindLabels[] = {"Canvas/Upgrades/btnKind0/Label", "Canvas/Upgrades/btnKind2/Label",
                                         "Canvas/Upgrades/btnKind4/Label"};
const char* const kMissionLabel = "MissionCanvas/MissionBadge/labelMission";
const char* const kMissionRestart = "MissionCanvas/btnMissionRestart/Label";

class Checker {
 public:
  explicit Checker(const Layout& layout) : layout_(layout) {}

  int failures() const { return failures_; }

  void Expect(bool ok, const std::string& what) {
    std::printf("  %s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) ++failures_;
  }

  PixelRect RectOf(const char* path) {
    std::string error;
    auto r = layout_.Rect(path, kWidth, kHeight, error);
    if (!r) {
      Expect(false, error);
      return {};
    }
    return *r;
  }

  static std::string Describe(const PixelRect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "x %d..%d y %d..%d", r.x, r.right(), r.y, r.bottom());
    return buf;
  }

  bool Size(const Picture& p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "size %dx%d (want %dx%d)", p.width(), p.height(), kWidth, kHeight);
    Expect(p.width() == kWidth && p.height() == kHeight, buf);
    return p.width() == kWidth && p.height() == kHeight;
  }

  // A rendered frame, not a cleared or a flat one.
  void NotBlank(const Picture& p) {
    Picture::Palette pal = p.palette();
    char buf[128];
    std::snprintf(buf, sizeof buf, "not blank: %zu colours (want >= 256), commonest covers %.1f%% (want < 75%%)",
                  pal.distinct, 100 * pal.commonest);
    Expect(pal.distinct >= 256 && pal.commonest < 0.75, buf);
  }

  // White text inside the label's rectangle, of about the label's font size, placed as the label
  // is aligned, and made of real glyphs rather than missing-glyph boxes.
  void Text(const Picture& p, const char* path) {
    std::string error;
    auto style = layout_.Text(path, error);
    if (!style) return Expect(false, error);
    const PixelRect r = RectOf(path);
    if (r.w == 0) return;
    std::printf("  %s (%s, font %.0f, %s)\n", path, Describe(r).c_str(), style->fontSize, style->alignment.c_str());

    const Mask ink = InkMask(p, r);
    const double share = double(ink.count()) / double(r.w * r.h);
    std::vector<Blob> blobs = Blobs(ink, 4);
    char buf[256];
    std::snprintf(buf, sizeof buf, "ink covers %.1f%% of the rectangle (want 0.4..50%%) in %zu patches (want >= 2)",
                  100 * share, blobs.size());
    Expect(share >= 0.004 && share <= 0.5 && blobs.size() >= 2, buf);
    if (blobs.empty()) return;

    // The extent of the line of text. Not the tallest patch: a Chinese character falls apart
    // into several strokes at this threshold.
    int x0 = r.w, x1 = 0, y0 = r.h, y1 = 0;
    for (const Blob& b : blobs) {
      x0 = std::min(x0, b.box.x), x1 = std::max(x1, b.box.right());
      y0 = std::min(y0, b.box.y), y1 = std::max(y1, b.box.bottom());
    }
    const int line = y1 - y0;
    const double size = style->fontSize * layout_.Scale(kWidth, kHeight);
    std::snprintf(buf, sizeof buf, "text %d px high (want %.0f..%.0f for font %.0f)", line, 0.4 * size, 1.3 * size,
                  size);
    Expect(line >= 0.4 * size && line <= 1.3 * size, buf);

    const std::string& a = style->alignment;
    if (a.find("Left") != std::string::npos) {
      const int slack = std::max(8, r.w / 20);
      std::snprintf(buf, sizeof buf, "left-aligned: ink starts %d px into the rectangle (want 0..%d)", x0, slack);
      Expect(x0 <= slack, buf);
    } else if (a.find("Right") != std::string::npos) {
      const int slack = std::max(8, r.w / 20);
      std::snprintf(buf, sizeof buf, "right-aligned: ink ends %d px before the edge (want 0..%d)", r.w - x1, slack);
      Expect(r.w - x1 <= slack, buf);
    } else {
      const double off = (x0 + x1) / 2.0 - r.w / 2.0;
      const double slack = std::max(6.0, r.w / 20.0);
      std::snprintf(buf, sizeof buf, "centred: ink centre %+.0f px across (want within %.0f)", off, slack);
      Expect(std::abs(off) <= slack, buf);
    }
    if (a.find("Middle") != std::string::npos) {
      const double off = (y0 + y1) / 2.0 - r.h / 2.0;
      const double slack = std::max(6.0, r.h / 5.0);
      std::snprintf(buf, sizeof buf, "middle: ink centre %+.0f px down (want within %.0f)", off, slack);
      Expect(std::abs(off) <= slack, buf);
    }

    // A glyph-sized hollow box is what a font draws for a character it lacks; a small one may be
    // a real part of a character (the mouth radical of many Chinese characters).
    int boxes = 0;
    for (const Blob& b : blobs)
      if (b.boxLike && b.box.h >= 0.6 * line) ++boxes;
    std::snprintf(buf, sizeof buf, "missing-glyph boxes: %d (want 0)", boxes);
    Expect(boxes == 0, buf);
  }

  // WCAG's relative luminance of an sRGB pixel.
  static double Luminance(Rgb c) {
    auto lin = [](std::uint8_t v) {
      double s = v / 255.0;
      return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
  }

  // The white text against what is right behind it: the pixels within 2 px of the ink that are
  // not ink, their median luminance, against the ink's. At least 4.5:1 (WCAG's ratio for text).
  void Contrast(const Picture& p, const char* path) {
    const PixelRect r = RectOf(path);
    if (r.w == 0) return;
    const Mask ink = InkMask(p, r);
    std::vector<double> around;
    double inkSum = 0;
    std::size_t inkCount = 0;
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) {
        const double l = Luminance(p.at(r.x + x, r.y + y));
        if (ink.at(x, y)) {
          inkSum += l, ++inkCount;
          continue;
        }
        bool near = false;
        for (int dy = -2; dy <= 2 && !near; ++dy)
          for (int dx = -2; dx <= 2 && !near; ++dx) {
            const int nx = x + dx, ny = y + dy;
            near = nx >= 0 && ny >= 0 && nx < r.w && ny < r.h && ink.at(nx, ny);
          }
        if (near) around.push_back(l);
      }
    char buf[256];
    if (!inkCount || around.empty()) {
      std::snprintf(buf, sizeof buf, "%s: no text to measure the contrast of", path);
      return Expect(false, buf);
    }
    std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
    const double back = around[around.size() / 2], front = inkSum / double(inkCount);
    const double ratio = (std::max(front, back) + 0.05) / (std::min(front, back) + 0.05);
    std::snprintf(buf, sizeof buf, "%s: contrast %.1f:1 against what is behind it (want >= 4.5:1)", path, ratio);
    Expect(ratio >= 4.5, buf);
  }

  // The button's own colour (the blue of the action buttons) fills its rectangle around the label.
  void BlueButton(const Picture& p, const char* path) {
    PixelRect r = RectOf(path);
    if (r.w == 0) return;
    // Leave the rounded corners out.
    const int mx = r.w / 8, my = r.h / 8;
    r = {r.x + mx, r.y + my, r.w - 2 * mx, r.h - 2 * my};
    std::size_t blue = 0, other = 0;
    for (int y = r.y; y < r.bottom(); ++y)
      for (int x = r.x; x < r.right(); ++x) {
        Rgb c = p.at(x, y);
        if (IsInk(c)) continue;
        if (c.b >= 150 && c.b >= c.r + 60 && c.b >= c.g + 30)
          ++blue;
        else
          ++other;
      }
    const double share = double(blue) / double(std::max<std::size_t>(1, blue + other));
    char buf[192];
    std::snprintf(buf, sizeof buf, "%s (%s): button blue covers %.1f%% around the label (want >= 70%%)", path,
                  Describe(r).c_str(), 100 * share);
    Expect(share >= 0.7, buf);
  }

  // The player's red car, followed by the chase camera: a big red patch in the middle third of
  // the screen, below the centre.
  void Car(const Picture& p) {
    const Mask red = RedMask(p, PixelRect{0, 0, p.width(), p.height()});
    std::vector<Blob> blobs = Blobs(red, 50);
    auto biggest = std::max_element(blobs.begin(), blobs.end(),
                                    [](const Blob& a, const Blob& b) { return a.pixels < b.pixels; });
    if (biggest == blobs.end()) return Expect(false, "car: no red patch at all");
    const double share = double(biggest->pixels) / double(p.width() * p.height());
    char buf[256];
    std::snprintf(buf, sizeof buf, "car: biggest red patch %zu px = %.2f%% of the screen (want 0.5..20%%), box %s",
                  biggest->pixels, 100 * share, Describe(biggest->box).c_str());
    Expect(share >= 0.005 && share <= 0.2, buf);
    std::snprintf(buf, sizeof buf, "car: red patch centred at (%.0f, %.0f) (want x %d..%d, y %d..%d)", biggest->cx,
                  biggest->cy, p.width() / 3, 2 * p.width() / 3, p.height() / 2, p.height());
    Expect(biggest->cx >= p.width() / 3.0 && biggest->cx <= 2 * p.width() / 3.0 && biggest->cy >= p.height() / 2.0,
           buf);
  }

  // A blast seen from the chase camera: fire over at least 1% of the screen, its biggest patch
  // above the bottom quarter (not the tail lights or the HUD).
  void Explosion(const Picture& p) {
    const Mask fire = FireMask(p, PixelRect{0, 0, p.width(), p.height() * 3 / 4});
    const double share = double(fire.count()) / double(p.width() * p.height());
    std::vector<Blob> blobs = Blobs(fire, 200);
    auto biggest = std::max_element(blobs.begin(), blobs.end(),
                                    [](const Blob& a, const Blob& b) { return a.pixels < b.pixels; });
    char buf[256];
    std::snprintf(buf, sizeof buf, "explosion: fire covers %.2f%% of the screen (want >= 1%%), biggest patch %s",
                  100 * share, biggest == blobs.end() ? "none" : Describe(biggest->box).c_str());
    Expect(share >= 0.01 && biggest != blobs.end(), buf);
  }

  // How much the white text in one rectangle differs between two pictures: the pixels inked in
  // one but not the other, over the pixels inked in either.
  double InkDifference(const Picture& a, const Picture& b, const char* path) {
    const PixelRect r = RectOf(path);
    if (r.w == 0) return 0;
    const Mask ma = InkMask(a, r), mb = InkMask(b, r);
    std::size_t either = 0, one = 0;
    for (std::size_t i = 0; i < ma.on.size(); ++i) {
      either += ma.on[i] | mb.on[i];
      one += ma.on[i] ^ mb.on[i];
    }
    return either ? double(one) / double(either) : 0;
  }

 private:
  const Layout& layout_;
  int failures_ = 0;
};

std::optional<Picture> Open(Checker& check, const std::string& path) {
  std::string error;
  auto p = Picture::Load(path, error);
  std::printf("%s\n", path.c_str());
  if (!p) {
    check.Expect(false, error);
    return std::nullopt;
  }
  if (!check.Size(*p)) return std::nullopt;
  return p;
}

// Two pictures of one screen in two languages: the title, one word in both, shows that the
// comparison itself is sound; the localised labels must differ.
void CompareLanguages(Checker& check, const std::string& enPath, const std::string& zhPath, const char* title,
                      const std::vector<const char*>& labels) {
  auto en = Open(check, enPath);
  auto zh = Open(check, zhPath);
  if (!en || !zh) return;
  char buf[192];
  double d = check.InkDifference(*en, *zh, title);
  std::snprintf(buf, sizeof buf, "%s: ink differs by %.0f%% (want <= 15%%: one title in both)", title, 100 * d);
  check.Expect(d <= 0.15, buf);
  for (const char* label : labels) {
    d = check.InkDifference(*en, *zh, label);
    std::snprintf(buf, sizeof buf, "%s: ink differs by %.0f%% (want >= 50%%)", label, 100 * d);
    check.Expect(d >= 0.5, buf);
  }
}

// The game screen over play: the score, the HUD readable over the world, the pause button.
void GameScreen(Checker& check, const Picture& p) {
  check.NotBlank(p);
  check.Text(p, kScores);
  for (const char* label : kHud) check.Contrast(p, label);
  check.BlueButton(p, kPause);
  check.Text(p, kPauseLabel);
}

int Usage() {
  std::fprintf(stderr,
               "usage: screen_check --layout TEMPLATE start IMAGE\n"
               "       screen_check --layout TEMPLATE play IMAGE\n"
               "       screen_check --layout TEMPLATE explosion IMAGE\n"
               "       screen_check --layout TEMPLATE gameover IMAGE\n"
               "       screen_check --layout TEMPLATE languages EN_IMAGE ZH_IMAGE\n"
               "       screen_check --layout TEMPLATE menu|garage|mission IMAGE\n"
               "       screen_check --layout TEMPLATE menu_languages EN_IMAGE ZH_IMAGE\n");
  return 2;
}

int Run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 4 || args[0] != "--layout") return Usage();
  std::string error;
  auto layout = Layout::Load(args[1], error);
  if (!layout) {
    std::fprintf(stderr, "screen_check: %s\n", error.c_str());
    return 2;
  }
  Checker check(*layout);
  const std::string& mode = args[2];
  if (mode == "start" && args.size() == 4) {
    if (auto p = Open(check, args[3])) {
      check.NotBlank(*p);
      check.Text(*p, kTitle);
      check.Contrast(*p, kTitle);
      check.BlueButton(*p, kStart);
      check.Text(*p, kStartLabel);
      check.Text(*p, kLanguageLabel);
    }
  } else if (mode == "play" && args.size() == 4) {
    if (auto p = Open(check, args[3])) {
      GameScreen(check, *p);
      check.Car(*p);
    }
  } else if (mode == "explosion" && args.size() == 4) {
    if (auto p = Open(check, args[3])) {
      GameScreen(check, *p);
      check.Explosion(*p);
    }
  } else if (mode == "gameover" && args.size() == 4) {
    if (auto p = Open(check, args[3])) {
      check.NotBlank(*p);
      check.Text(*p, kBestScores);
      check.Text(*p, kTotalScores);
      check.BlueButton(*p, kPlayAgain);
      check.Text(*p, kPlayAgainLabel);
    }
  } else if (mode == "languages" && args.size() == 5) {
    CompareLanguages(check, args[3], args[4], kTitle, {kStartLabel, kLanguageLabel});
  } else if (mode == "menu" && args.size() == 4) {
    if (auto p = Open(check, args[3])) {
      check.NotBlank(*p);
      check.Text(*p, kMenuTitle);
      for (const char* b : kMenuButtons) check.BlueButton(*p, b);
      for (const char* l : kMenuLabels) check.Text(*p, l);
      check.Text(*p, kLanguageLabel);
    }
  } else if (mode == "garage" && args.size() == 4) {
    if (auto p = Open(check, args[3])) {
      check.NotBlank(*p);
      for (const char* t : kGarageTexts) check.Text(*p, t);
      for (const char* b : kGarageKinds) check.BlueButton(*p, b);
      for (const char* l : kGarageKindLabels) check.Text(*p, l);
    }
  } else if (mode == "mission" && args.size() == 4) {
    if (auto p = Open(check, args[3])) {
      check.NotBlank(*p);
      check.Text(*p, kMissionLabel);
      check.Text(*p, kMissionRestart);
    }
  } else if (mode == "menu_languages" && args.size() == 5) {
    CompareLanguages(check, args[3], args[4], kMenuTitle,
                     std::vector<const char*>(std::begin(kMenuLabels), std::end(kMenuLabels)));
  } else {
    return Usage();
  }
  std::printf("%s\n", check.failures() ? "screen check FAILED" : "screen check passed");
  return check.failures() ? 1 : 0;
}

}  // namespace
}  // namespace screens

int main(int argc, char** argv) { return screens::Run(argc, argv); }
