/*
 * Draws one animation frame of a game unit into a picture, from nothing but code-made boxes,
 * ovals, lines and single pixels. paintUnitFrame is the way in: it turns the behaviour into its
 * table name, picks a painter by that name (sometimes also by frame size or type id), and hands it
 * a Pen that joins the picture with the frame's place in the sheet. The painters keep no state
 * between calls: row and column of the frame choose pose, facing, stage or fade, and width and
 * height set the proportions. Order matters inside a painter, because later shapes cover earlier
 * ones, and a mirror or flip moves only what is already drawn.
 */
#include "tools/demoart/unit_painters.h"

#include "field/units/behaviours.h"
#include "field/units/unit_handlers.h"

#include <cstring>

namespace demoart {

namespace {

// The first colour has zero alpha. It is passed as the inside of an oval where just the ring is
// wanted: chain links, the chain block and the padlock's shackle.
const Rgba none{0, 0, 0, 0}, eyeWhite{240, 238, 226, 255}, pupil{25, 22, 40, 255};

// Holds references, not copies, so a Pen must not outlive the picture and the frame spot it was
// built from; paintUnitFrame keeps it on the stack for a single frame. The painters treat right
// and bottom as exclusive: box(0, h - 1, w, h, c) is the bottom row alone, and a box whose left
// equals its right has no width.
struct Pen {
    Picture& p;
    const FrameSpot& f;
    void box(int32_t l, int32_t t, int32_t r, int32_t b, Rgba c) { p.fill(l, t, r, b, c); }
    void oval(int32_t l, int32_t t, int32_t r, int32_t b, Rgba inside, Rgba edge) { ellipse(p, l, t, r, b, inside, edge); }
    void dot(int32_t x, int32_t y, Rgba c) { p.set(x, y, c); }
    int32_t w() const { return f.w; }
    int32_t h() const { return f.h; }
    // Mirrors the picture left to right (the painters draw facing right).
    void mirror() {
        // Only the left half is walked, since each step swaps a pair; going the full width would
        // swap every pair back. With a width of 5, columns 0 and 1 trade with 4 and 3, and column
        // 2 stays. Shapes drawn after this call are not turned, so a painter must either finish
        // first or place later shapes by hand for both directions.
        for (int32_t y = 0; y < f.h; ++y)
            for (int32_t x = 0; x < f.w / 2; ++x) {
                uint8_t* a = p.surface.pixel(x, y);
                uint8_t* b = p.surface.pixel(f.w - 1 - x, y);
                // A pixel is four bytes, and all four are swapped so that alpha travels with the
                // colour.
                for (int32_t k = 0; k < 4; ++k) std::swap(a[k], b[k]);
            }
    }
};

// A round beetle walking: a shell with spots over little legs; `dead` lies on its back.
void beetle(Pen& d, Rgba shell, Rgba spots, bool right, int32_t step, bool dead) {
    const int32_t w = d.w(), h = d.h();
    const Rgba leg{40, 30, 30, 255}, dark = shade(shell, 60);
    // The dead pose ignores the step and returns before the mirror, so it looks the same for both
    // facings. The shell sits in the lower half with three short legs standing up from it.
    if (dead) {
        d.oval(1, h / 2, w - 1, h - 1, shade(shell, 80), dark);
        for (int32_t k = 0; k < 3; ++k) d.box(3 + 4 * k, h / 2 - 3, 4 + 4 * k, h / 2, leg);
        return;
    }
    for (int32_t k = 0; k < 3; ++k) {
        // Spreads three legs over the width and moves neighbours in opposite directions. For a
        // width of 16 the bases are 3, 8 and 13; an even step puts the legs at 2, 9 and 12, an odd
        // one at 4, 7 and 14, so alternating rows read as walking.
        const int32_t lx = 3 + k * (w - 6) / 2 + ((step + k) % 2 ? 1 : -1);
        d.box(lx, h - 4, lx + 2, h, leg);
    }
    // The shell comes after the legs and hides their upper ends; the seam, spots and shine then go
    // over the shell, so this order has to stay.
    d.oval(1, h / 3, w - 2, h - 2, shell, dark);
    d.box(w / 2 - 1, h / 3 + 1, w / 2, h - 3, dark);
    d.dot(w / 3, h / 2, spots), d.dot(w / 3 + 1, h / 2, spots), d.dot(2 * w / 3, h / 2 + 2, spots);
    d.box(w / 4, h / 3 + 1, w / 4 + 3, h / 3 + 2, shade(shell, 150)); // shine
    // The head with an eye, at the front.
    d.oval(w - 6, h / 2 - 1, w, h - 2, {50, 40, 45, 255}, {30, 22, 28, 255});
    d.dot(w - 3, h / 2 + 1, eyeWhite), d.dot(w - 2, h / 2 + 1, pupil);
    if (!right) d.mirror();
}

// The crawler hurts by touch: spines stand on its shell.
void crawler(Pen& d) {
    // Odd columns face right and even ones left, a rule that the other two beetle painters, the
    // turret and paintUnitFrame share.
    const bool right = d.f.column % 2 == 1;
    // Rows 0 to 2 are walking steps and row 3 onwards is the dead pose. The green crawler has one
    // step fewer and is dead from row 2.
    const bool dead = d.f.row >= 3;
    beetle(d, {200, 70, 50, 255}, {250, 210, 90, 255}, right, d.f.row, dead);
    // A beetle on its back gets no spines, as they would stand in the air above the lowered shell.
    if (dead) return;
    const int32_t w = d.w(), h = d.h();
    const Rgba spine{235, 230, 215, 255}, dark{90, 30, 25, 255};
    for (int32_t k = 0; k < 3; ++k) {
        // The beetle has already been mirrored by now, so the spines are not turned with it and
        // need their own shift of two pixels when facing left. With a width of 16 they start at 3,
        // 6 and 10 facing right, and at 5, 8 and 12 facing left.
        const int32_t x = 3 + k * (w - 9) / 2 + (right ? 0 : 2);
        d.dot(x + 1, h / 3 - 3, spine), d.box(x + 1, h / 3 - 2, x + 2, h / 3, spine);
        // The dark base is three pixels wide and would cover the foot of the spine, so the middle
        // pixel is put back in the bright colour afterwards.
        d.box(x, h / 3 - 1, x + 3, h / 3, dark), d.box(x + 1, h / 3 - 1, x + 2, h / 3, spine);
    }
}

void greenCrawler(Pen& d) {
    beetle(d, {70, 160, 70, 255}, {230, 240, 120, 255}, d.f.column % 2 == 1, d.f.row, d.f.row >= 2);
}

void armouredWalker(Pen& d) {
    // Passes false for the dead pose, so every row is a walking step here, however high it is.
    beetle(d, {90, 110, 170, 255}, {200, 210, 235, 255}, d.f.column % 2 == 1, d.f.row, false);
    // The band is added after any mirroring and therefore lies in the same columns for both
    // facings.
    d.box(2, d.h() / 3 + 2, d.w() - 4, d.h() / 3 + 3, {60, 70, 110, 255});
}

// A hopping frog-like walker, taller than wide.
void tallWalker(Pen& d) {
    const int32_t w = d.w(), h = d.h();
    const Rgba body{150, 90, 190, 255}, dark{90, 50, 120, 255};
    d.oval(2, h / 3, w - 2, h - 2, body, dark);
    d.oval(3, h / 3 - 4, 8, h / 3 + 2, eyeWhite, dark), d.oval(w - 8, h / 3 - 4, w - 3, h / 3 + 2, eyeWhite, dark);
    d.dot(6, h / 3 - 1, pupil), d.dot(w - 5, h / 3 - 1, pupil);
    // The feet take turns: on even rows the left foot is three pixels high and the right one two,
    // on odd rows the other way round.
    d.box(4, h - 3 + (d.f.row % 2), 7, h, dark), d.box(w - 7, h - 2 - (d.f.row % 2), w - 4, h, dark);
    d.box(5, h / 2 + 3, w - 5, h / 2 + 4, dark);
}

// A spider on its thread: the thread above, a round body with legs.
void spider(Pen& d, bool thread) {
    const int32_t w = d.w(), h = d.h();
    const Rgba body{70, 50, 90, 255}, dark{35, 25, 50, 255}, red{220, 60, 60, 255};
    // The body sinks by one pixel on odd rows. Legs, eyes and the thread's end are all measured
    // from this centre, so they move with it and the thread stays attached.
    const int32_t cx = w / 2, cy = h - 7 + (d.f.row % 2);
    // The thread starts at the top edge and ends at cy - 3, which is inside the body's oval from
    // cy - 5 down. The body is drawn later and covers the end, leaving no gap in either pose.
    if (thread) d.box(cx, 0, cx + 1, cy - 3, {200, 200, 210, 255});
    for (int32_t k = 0; k < 3; ++k) {
        // The middle pair of legs, k = 1, reaches one pixel further out than the pairs above and
        // below it.
        d.box(cx - 6 - k % 2, cy - 3 + 3 * k, cx - 3, cy - 2 + 3 * k, dark);
        d.box(cx + 3, cy - 3 + 3 * k, cx + 6 + k % 2, cy - 2 + 3 * k, dark);
    }
    d.oval(cx - 4, cy - 5, cx + 4, cy + 4, body, dark);
    d.dot(cx - 2, cy - 1, red), d.dot(cx + 1, cy - 1, red);
    d.box(cx - 1, cy + 1, cx + 1, cy + 2, shade(body, 150));
}

// A puffball that stays put and harms no one: a soft round shell without a spine, sleepy eyes.
void urchin(Pen& d) {
    const int32_t w = d.w(), h = d.h();
    const Rgba body{170, 120, 200, 255}, light{215, 185, 235, 255};
    // The shell leaves the top four rows free. The lighter oval must follow it, as it is the
    // highlight on its upper left.
    d.oval(2, 4, w - 2, h - 1, body, shade(body, 60));
    d.oval(4, 5, w / 2, h / 2 + 1, light, body);
    d.box(w / 2 - 3, h / 2 + 1, w / 2 - 1, h / 2 + 2, shade(body, 50));
    d.box(w / 2 + 1, h / 2 + 1, w / 2 + 3, h / 2 + 2, shade(body, 50));
}

// A stone block with an angry face: the crusher.
void stoneFace(Pen& d, bool angry) {
    const int32_t w = d.w(), h = d.h();
    const Rgba stone{140, 140, 150, 255}, light{180, 180, 190, 255}, dark{80, 80, 92, 255};
    d.box(0, 0, w, h, stone);
    // The light edges go first and the dark ones last, so the corners that both share, top right
    // and bottom left, end up dark.
    d.box(0, 0, w, 1, light), d.box(0, 0, 1, h, light), d.box(0, h - 1, w, h, dark), d.box(w - 1, 0, w, h, dark);
    const int32_t ey = h / 2 - 2;
    d.box(w / 2 - 8, ey, w / 2 - 3, ey + 3, eyeWhite), d.box(w / 2 + 3, ey, w / 2 + 8, ey + 3, eyeWhite);
    d.box(w / 2 - 6, ey + 1, w / 2 - 4, ey + 3, pupil), d.box(w / 2 + 4, ey + 1, w / 2 + 6, ey + 3, pupil);
    // Each brow falls from the outer side towards the nose, which makes the frown. Without them
    // the same face looks calm, so one painter serves both moods.
    if (angry) line(d.p, w / 2 - 9, ey - 2, w / 2 - 3, ey, dark), line(d.p, w / 2 + 9, ey - 2, w / 2 + 3, ey, dark);
    d.box(w / 2 - 5, h - 4, w / 2 + 5, h - 2, dark);
    for (int32_t i = w / 2 - 4; i < w / 2 + 5; i += 2) d.dot(i, h - 4, eyeWhite);
    // Its underside is a row of stone teeth: it hurts what it falls on.
    for (int32_t x = 1; x + 3 <= w - 1; x += 4) d.box(x, h - 1, x + 3, h, dark), d.dot(x + 1, h - 1, light);
}

void crusherTop(Pen& d) {
    const Rgba metal{110, 100, 95, 255}, dark{60, 55, 50, 255};
    // The same behaviour covers two shapes, told apart by proportion: a frame narrower than it is
    // tall is the chain, any other the beam above it.
    if (d.w() < d.h()) { // the chain
        // Links start every four rows but are five high, so neighbours overlap by one row and read
        // as joined.
        for (int32_t y = 0; y < d.h(); y += 4) d.oval(1, y, d.w() - 1, y + 5, none, metal);
        return;
    }
    d.box(0, 0, d.w(), d.h(), metal);
    d.box(0, d.h() - 2, d.w(), d.h(), dark);
    for (int32_t x = 2; x < d.w(); x += 6) d.box(x, 2, x + 2, 4, dark);
}

// Icicles hanging from the ceiling, shaking before they drop.
void icicles(Pen& d) {
    const int32_t w = d.w(), h = d.h();
    const Rgba ice{170, 220, 240, 255}, light{225, 245, 250, 255}, dark{90, 150, 190, 255};
    // Only the icicles use this offset; the strip of ceiling stays still, and the one-pixel shift
    // on odd rows looks like shaking.
    const int32_t shake = d.f.row % 2;
    d.box(0, 0, w, 3, dark);
    for (int32_t k = 0; k < 4; ++k) {
        // Centres lie at 4, 12, 20 and 28 whatever the width, so the spacing suits a frame 32
        // wide. Every second icicle is four rows shorter.
        const int32_t cx = 4 + 8 * k + shake, len = h - 2 - (k % 2) * 4;
        for (int32_t j = 0; j < len; ++j) {
            // Narrows the icicle in three equal parts. With a length of 12 the half width is 3 for
            // rows 0 to 3, 2 for rows 4 to 7 and 1 for the rest, giving widths of 7, 5 and 3. As j
            // stays below len, the division never reaches 3 and the tip keeps a half width of 1.
            const int32_t half = 3 - 3 * j / len;
            d.box(cx - half, j + 2, cx + half + 1, j + 3, j < 3 ? light : ice);
        }
        d.box(cx - 1, 3, cx, len - 2, light);
    }
}

void dropperMount(Pen& d) {
    const Rgba rock{90, 80, 100, 255};
    d.box(0, 0, d.w(), d.h() - 2, rock);
    // The rock's lowest two rows are filled in every other pair of columns, which leaves a jagged
    // edge. The light rod goes on last and runs through rock and edge to the bottom.
    for (int32_t x = 0; x < d.w(); x += 4) d.box(x, d.h() - 2, x + 2, d.h(), rock);
    d.box(d.w() / 2 - 1, 0, d.w() / 2 + 1, d.h(), {200, 200, 210, 255});
}

// A spiked ball that falls now and then.
void spikeBall(Pen& d) {
    const int32_t w = d.w(), h = d.h();
    const Rgba metal{110, 110, 125, 255}, light{180, 180, 195, 255};
    const int32_t turn = d.f.row % 2;
    for (int32_t k = 0; k < 4; ++k) {
        static const int8_t dir[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
        // The table goes round in eighths of a turn, straight and diagonal by turns. Even rows use
        // entries 0, 2, 4 and 6, the straight spikes; odd rows use 1, 3, 5 and 7, the diagonals,
        // so changing rows makes the ball seem to roll. The highest index is 2 * 3 + 1 = 7, the
        // last entry.
        const int32_t i = 2 * k + turn;
        line(d.p, w / 2 + dir[i][0] * 4, h / 2 + dir[i][1] * 4, w / 2 + dir[i][0] * 7, h / 2 + dir[i][1] * 7, light);
        line(d.p, w / 2 - dir[i][0] * 4, h / 2 - dir[i][1] * 4, w / 2 - dir[i][0] * 7, h / 2 - dir[i][1] * 7, light);
    }
    // Drawn after the spikes so that the ball hides their inner ends, which begin four pixels from
    // the centre.
    d.oval(3, 3, w - 3, h - 3, metal, shade(metal, 60));
    d.box(5, 5, 7, 7, light);
}

// A plant that spits: a pod on a stem; `ceiling` hangs it upside down.
void spitter(Pen& d, bool ceiling, bool right) {
    const int32_t w = d.w(), h = d.h();
    const Rgba pod{200, 70, 140, 255}, dark{120, 30, 80, 255}, leaf{60, 150, 70, 255}, leafDark{30, 90, 45, 255};
    d.box(w / 2 - 1, h / 2, w / 2 + 1, h, leafDark);
    d.oval(w / 2 - 7, h - 5, w / 2, h, leaf, leafDark), d.oval(w / 2, h - 5, w / 2 + 7, h, leaf, leafDark);
    // Tall frames leave a fifth of the height free above the pod, short ones a single row. A
    // height of 24 gives 4 and so a pod in rows 4 to 14; a height of 16 gives 1 and rows 1 to 11.
    const int32_t top = h > 20 ? h / 5 : 1;
    // A closed bud that puffs harmless seeds: round petals, no mouth, no teeth.
    d.oval(w / 2 - 6, top, w / 2 + 6, top + 11, pod, dark);
    d.box(w / 2, top + 1, w / 2 + 1, top + 10, dark);
    d.oval(w / 2 - 4, top + 2, w / 2 - 1, top + 6, shade(pod, 150), pod);
    // Both turns come after all the drawing, so the painter needs one upright, right-facing plan
    // for every case. The upside-down turn below swaps rows and stops at half the height, for the
    // same reason that mirror() stops at half the width.
    if (!right) d.mirror();
    if (ceiling)
        for (int32_t y = 0; y < h / 2; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t* a = d.p.surface.pixel(x, y);
                uint8_t* b = d.p.surface.pixel(x, h - 1 - y);
                for (int32_t k = 0; k < 4; ++k) std::swap(a[k], b[k]);
            }
}

// A cannon turret on a base, its barrel to the front.
void turret(Pen& d) {
    const int32_t w = d.w(), h = d.h();
    const Rgba metal{100, 110, 125, 255}, dark{55, 60, 72, 255}, brass{210, 165, 70, 255};
    const bool right = d.f.column % 2 == 1;
    // The base is at most 20 wide and centred, while the barrel runs on to the frame's edge. In a
    // frame of 32 the base box covers columns 8 to 23 and the barrel 16 to 31, so a wider frame
    // gives a longer barrel, not a bigger turret.
    const int32_t bw = w > 20 ? 20 : w;
    const int32_t x0 = (w - bw) / 2;
    d.box(x0 + 2, h - 6, x0 + bw - 2, h, dark), d.box(x0 + 3, h - 6, x0 + bw - 3, h - 5, metal);
    d.oval(x0 + 3, h - 16, x0 + bw - 3, h - 4, metal, dark);
    d.box(x0 + bw / 2, h - 13, w, h - 8, dark), d.box(x0 + bw / 2, h - 12, w - 1, h - 9, brass);
    d.box(x0 + 6, h - 14, x0 + 9, h - 12, shade(metal, 150));
    if (!right) d.mirror();
}

// A small bright ball, pulsing by row.
void shot(Pen& d, Rgba core, Rgba glow) {
    // Odd rows pull the oval in by one pixel on every side; the bright dot stays in place.
    const int32_t pulse = d.f.row % 2;
    d.oval(pulse, pulse, d.w() - pulse, d.h() - pulse, core, glow);
    d.dot(d.w() / 2 - 1, d.h() / 2 - 1, {250, 250, 235, 255});
}

// Blocks: cracked (bursting), marked (falling), plain solid.
void block(Pen& d, int32_t kind) {
    const int32_t w = d.w(), h = d.h();
    // Kind 0 is the cracked block and kind 1 the marked one; any other value gives the riveted
    // solid block, here and in the branches below.
    const Rgba face = kind == 0 ? Rgba{170, 130, 90, 255} : kind == 1 ? Rgba{190, 160, 80, 255} : Rgba{120, 130, 145, 255};
    const Rgba light = shade(face, 140), dark = shade(face, 55);
    d.box(0, 0, w, h, face);
    d.box(0, 0, w, 1, light), d.box(0, 0, 1, h, light), d.box(0, h - 1, w, h, dark), d.box(w - 1, 0, w, h, dark);
    if (kind == 0) { // cracks
        // The cracks form one branching line: from the top edge to a fork at a third of the
        // height, then one arm down to the right and one to the left. The lines share their end
        // points, so moving one point means moving it in each line that uses it.
        line(d.p, w / 2, 1, w / 2 - 2, h / 3, dark), line(d.p, w / 2 - 2, h / 3, w / 3, h / 2, dark);
        line(d.p, w / 2 - 2, h / 3, 2 * w / 3, h / 2 + 1, dark), line(d.p, 2 * w / 3, h / 2 + 1, 2 * w / 3 - 1, h - 2, dark);
        line(d.p, w / 3, h / 2, 2, 2 * h / 3, dark);
    } else if (kind == 1) { // a warning stripe: it falls
        // Each stripe climbs at 45 degrees, h - 3 across and h - 3 up. Starting at -h fills the
        // upper left corner: in a block of 16 by 16 the stripe from x = -10 enters the picture and
        // ends at x = 3. The end points may thus lie outside the picture on both sides.
        for (int32_t i = -h; i < w; i += 6) line(d.p, i, h - 2, i + h - 3, 1, dark);
        // Clears a plain band across the stripes so that the dark mark in its middle stands out;
        // it has to come between the two.
        d.box(2, h / 2 - 2, w - 2, h / 2 + 2, face);
        d.box(w / 2 - 1, h / 2 - 2, w / 2 + 1, h / 2 + 2, dark);
    } else { // rivets
        d.dot(2, 2, light), d.dot(w - 3, 2, light), d.dot(2, h - 3, light), d.dot(w - 3, h - 3, light);
        d.box(3, h / 2 - 1, w - 3, h / 2 + 1, dark);
    }
}

// A platform: a slab of wood or metal, its top lit.
void slab(Pen& d, Rgba face, int32_t t, int32_t b) {
    // t and b are the slab's top row and the row just below it, so callers can leave space for
    // wheels or lamps. The one-pixel joints come every 8 columns from 4, at 4, 12, 20 and 28 for a
    // width of 32, and stay clear of the lit top and dark bottom rows.
    const int32_t w = d.w();
    d.box(0, t, w, b, face);
    d.box(0, t, w, t + 1, shade(face, 140));
    d.box(0, b - 1, w, b, shade(face, 55));
    for (int32_t x = 4; x < w - 2; x += 8) d.box(x, t + 1, x + 1, b - 1, shade(face, 70));
}

void railLift(Pen& d) {
    slab(d, {150, 110, 70, 255}, 0, 6);
    const Rgba wheel{70, 70, 80, 255};
    const int32_t spin = d.f.row % 2;
    for (int32_t k = 0; k < 2; ++k) {
        // The wheels sit 6 pixels in from either end, so they follow the lift's width, while their
        // height is fixed right under the 6-row slab.
        const int32_t cx = k ? d.w() - 6 : 6;
        d.oval(cx - 4, 6, cx + 4, 14, {110, 110, 120, 255}, wheel);
        // The glint moves one pixel down and right on odd rows, which is all that makes the wheel
        // appear to turn.
        d.dot(cx - 1 + spin, 9 + spin, {200, 200, 210, 255});
    }
}

void floatPlatform(Pen& d) {
    // Ends two rows early; those rows hold the small lights drawn next.
    slab(d, {80, 170, 120, 255}, 0, d.h() - 2);
    for (int32_t x = 3; x < d.w(); x += 6) d.box(x, d.h() - 2, x + 2, d.h(), {250, 230, 140, 255});
}

void sinkingPlatform(Pen& d) {
    // A raft of logs.
    const Rgba log{160, 105, 55, 255};
    for (int32_t x = 0; x < d.w(); x += 6) {
        d.oval(x, 0, x + 6, d.h(), log, shade(log, 60));
        d.dot(x + 2, 2, shade(log, 140));
    }
}

// The keel under a swing lift: it harms no one, so a plain beam with rivets, no spikes.
void hazardBar(Pen& d) {
    const Rgba metal{120, 120, 135, 255}, dark{75, 75, 90, 255};
    d.box(0, 0, d.w(), 3, metal);
    d.box(2, 3, d.w() - 2, 5, dark);
    for (int32_t x = 3; x < d.w() - 2; x += 6) d.dot(x, 1, {180, 180, 190, 255});
}

void swingLift(Pen& d) {
    const Rgba rope{170, 140, 90, 255}, wood{160, 110, 60, 255};
    // The frame's proportion tells the pose: taller than wide is the hanging lift with its rope,
    // while a square or wide frame is the level plank with a hub in the middle.
    if (d.h() > d.w()) { // hanging: a rope from the pivot to a seat at the bottom
        d.box(d.w() / 2 - 1, 0, d.w() / 2 + 1, d.h() - 6, rope);
        d.box(0, d.h() - 6, d.w(), d.h(), wood), d.box(0, d.h() - 6, d.w(), d.h() - 5, shade(wood, 140));
    } else {
        slab(d, wood, d.h() / 2 - 3, d.h() / 2 + 3);
        d.oval(d.w() / 2 - 3, d.h() / 2 - 3, d.w() / 2 + 3, d.h() / 2 + 3, rope, shade(rope, 60));
    }
}

void gondola(Pen& d) {
    const int32_t w = d.w(), h = d.h();
    const Rgba red{190, 60, 50, 255}, cream{235, 220, 185, 255}, dark{100, 30, 30, 255};
    d.box(w / 2 - 1, 0, w / 2 + 1, 4, {80, 80, 90, 255});
    d.box(2, 4, w - 2, h, red);
    d.box(2, 4, w - 2, 5, shade(red, 140)), d.box(2, h - 1, w - 2, h, dark);
    // The windows have fixed places, columns 5 to 12, 16 to 23 and 27 to 34, and do not follow the
    // width. A frame of another size needs these numbers changed.
    for (int32_t k = 0; k < 3; ++k) d.box(5 + 11 * k, 6, 13 + 11 * k, 11, cream);
}

void pulley(Pen& d) {
    const Rgba metal{110, 110, 125, 255};
    d.oval(1, 1, d.w() - 1, d.h() - 1, shade(metal, 130), shade(metal, 55));
    d.oval(d.w() / 2 - 3, d.h() / 2 - 3, d.w() / 2 + 3, d.h() / 2 + 3, metal, shade(metal, 55));
    // Row and column are added, so a step in either one moves the glint by a pixel and the wheel
    // seems to turn.
    d.dot(d.w() / 2 - 1 + (d.f.row + d.f.column) % 2, d.h() / 2 - 1, {210, 210, 220, 255});
}

void pillar(Pen& d) {
    const Rgba stone{160, 150, 135, 255};
    d.box(0, 0, d.w(), d.h(), stone);
    d.box(0, 0, 1, d.h(), shade(stone, 140)), d.box(d.w() - 1, 0, d.w(), d.h(), shade(stone, 55));
    for (int32_t y = 0; y < d.h(); y += 16) d.box(0, y, d.w(), y + 2, shade(stone, 70));
}

void bouncePad(Pen& d) {
    const Rgba red{220, 70, 60, 255}, spring{200, 200, 210, 255};
    // On odd rows the red plate drops two pixels. The springs start two pixels lower as well but
    // still end on the base, so they look pressed together instead of sinking into it.
    const int32_t squash = d.f.row % 2 ? 2 : 0;
    d.box(0, d.h() - 2, d.w(), d.h(), {80, 80, 90, 255});
    for (int32_t x = 3; x < d.w() - 3; x += 3) d.box(x, 2 + squash, x + 1, d.h() - 2, spring);
    d.box(1, squash, d.w() - 1, 3 + squash, red), d.box(1, squash, d.w() - 1, 1 + squash, shade(red, 140));
}

void chainBlock(Pen& d) {
    const Rgba gold{220, 180, 70, 255};
    d.box(0, 0, d.w(), d.h(), shade(gold, 80));
    d.p.outline(0, 0, d.w(), d.h(), shade(gold, 50));
    // The transparent inside leaves the block's face to show through the ring, and the ring
    // brightens on odd rows.
    d.oval(3, 2, d.w() - 3, d.h() - 2, none, d.f.row % 2 ? shade(gold, 140) : gold);
}

void passThrough(Pen& d) {
    // A ghostly block that fades: solid, half and faint.
    const Rgba c{150, 170, 230, uint8_t(d.f.row == 0 ? 255 : d.f.row == 1 ? 170 : 90)};
    d.box(1, 1, d.w() - 1, d.h() - 1, c);
    d.p.outline(0, 0, d.w(), d.h(), shade(c, 60));
    d.box(4, 4, d.w() - 4, 6, shade(c, 140));
}

void cyclingPlatform(Pen& d) {
    // Solid, cracking, nearly gone.
    const Rgba stone{150, 120, 170, 255};
    // The slab loses four rows of height per stage but never goes below 6. With a height of 16 it
    // is 16, 12 and 8 high on rows 0 to 2, and on row 3 the computed 4 is raised to 6. The cracks
    // below end at row 5, so they stay on the slab even at its thinnest.
    slab(d, stone, 0, d.h() - 4 * d.f.row > 6 ? d.h() - 4 * d.f.row : 6);
    if (d.f.row >= 1) line(d.p, d.w() / 2, 0, d.w() / 2 - 3, 5, shade(stone, 50));
    if (d.f.row >= 2) line(d.p, d.w() / 3, 0, d.w() / 3 + 4, 5, shade(stone, 50));
}

// The goal: a pedestal holding a glowing light; columns closed, opening, open.
void goal(Pen& d) {
    const int32_t w = d.w(), h = d.h();
    const Rgba stone{225, 215, 195, 255}, gold{235, 185, 60, 255}, glow{255, 230, 140, 255};
    d.box(3, h - 4, w - 3, h, shade(stone, 70)), d.box(4, h - 4, w - 4, h - 3, stone);
    d.box(7, h - 10, w - 7, h - 4, stone), d.box(6, h - 11, w - 6, h - 10, gold);
    const int32_t open = d.f.column;
    // The light grows by one pixel on each side per column while its pale core keeps its size. At
    // column 0 it fills rows 2 to 11, at column 2 rows 0 to 13. The column is used as it is,
    // without wrapping, so a higher column goes on growing past the top edge.
    d.oval(w / 2 - 5 - open, 2 - open, w / 2 + 5 + open, 12 + open, glow, gold);
    d.oval(w / 2 - 2, 5, w / 2 + 2, 9, {255, 250, 215, 255}, {255, 250, 215, 255});
}

// A gate's panel of 32 x 48: an arch with doors; columns closed, half open, open, locked.
void gatePanel(Pen& d) {
    const int32_t w = d.w(), h = d.h();
    const Rgba stone{150, 140, 130, 255}, wood{140, 90, 50, 255}, iron{70, 70, 80, 255}, dark{25, 20, 30, 255},
        gold{235, 185, 60, 255};
    d.box(0, 6, w, h, stone);
    d.oval(0, 0, w, 14, stone, shade(stone, 60));
    d.box(0, 7, 2, h, shade(stone, 60)), d.box(w - 2, 7, w, h, shade(stone, 60));
    // The dark opening is cut into the finished stone, and the door leaves are then laid over it;
    // whatever the leaves do not cover reads as the way through.
    d.box(4, 8, w - 4, h, dark);
    d.oval(4, 3, w - 4, 14, dark, dark);
    const int32_t stage = d.f.column % 4;
    // Width of one door leaf. In a panel 32 wide the opening is 24, so a closed leaf is 12, a
    // half-open one 6 and an open one 0. Stage 3, the locked gate, falls through to the closed
    // width.
    const int32_t leaf = stage == 2 ? 0 : stage == 1 ? (w - 8) / 4 : (w - 8) / 2;
    if (leaf > 0) {
        d.box(4, 8, 4 + leaf, h, wood), d.box(w - 4 - leaf, 8, w - 4, h, wood);
        for (int32_t y = 14; y < h; y += 10) d.box(4, y, 4 + leaf, y + 2, iron), d.box(w - 4 - leaf, y, w - 4, y + 2, iron);
        d.box(4 + leaf - 1, 8, 4 + leaf, h, shade(wood, 60));
    }
    if (stage == 3) { // locked: a padlock with a keyhole
        d.box(w / 2 - 5, h / 2, w / 2 + 5, h / 2 + 9, gold), d.p.outline(w / 2 - 5, h / 2, w / 2 + 5, h / 2 + 9, shade(gold, 50));
        // The shackle reaches one or two rows down over the padlock's body so that the two join,
        // and the keyhole starts just below it.
        d.oval(w / 2 - 4, h / 2 - 6, w / 2 + 4, h / 2 + 2, none, shade(gold, 70));
        d.box(w / 2 - 1, h / 2 + 3, w / 2 + 1, h / 2 + 7, dark);
    }
}

// A small gate or the goal's lid (16 x 16 and 32 x 24 pieces).
void gateSmall(Pen& d) {
    const int32_t w = d.w(), h = d.h();
    const Rgba stone{150, 140, 130, 255}, dark{25, 20, 30, 255}, glow{255, 225, 130, 255};
    if (w == 16 && h == 16) { // the goal's lid: a star glow by column
        // The star's arms lengthen by one pixel per column, from a reach of 2 at column 0 to 5 at
        // column 3, where they span columns 3 to 12 of the 16.
        const int32_t r = 2 + d.f.column;
        d.box(8 - r, 7, 8 + r, 9, glow), d.box(7, 8 - r, 9, 8 + r, glow);
        return;
    }
    d.box(0, 4, w, h, stone), d.oval(0, 0, w, 10, stone, shade(stone, 60));
    d.box(4, 6, w - 4, h, dark), d.oval(4, 2, w - 4, 10, dark, dark);
    d.box(w / 2 - 1, 8, w / 2 + 1, 10, glow);
}

// A door of 16 x 40: rows closed, half open, open.
void door(Pen& d) {
    const int32_t w = d.w(), h = d.h();
    const Rgba frame{110, 80, 55, 255}, wood{170, 115, 60, 255}, dark{30, 22, 28, 255}, brass{230, 185, 70, 255};
    // Columns go in pairs: 0 and 1 are the wooden door, 2 and 3 the iron one, then wood again.
    // Within a pair both columns look alike.
    const bool metal = (d.f.column / 2) % 2 == 1; // the second variant: an iron door
    const Rgba face = metal ? Rgba{120, 130, 145, 255} : wood;
    d.box(0, 0, w, h, frame), d.box(2, 2, w - 2, h, dark);
    // How far the leaf has slid to the right. In a door 16 wide the space inside the frame is 12,
    // so row 0 gives 0, row 1 gives 6 and row 2 or more gives 12. At 12 the leaf's box has no
    // width, which is why boards and handle are skipped below.
    const int32_t open = d.f.row >= 2 ? w - 4 : d.f.row == 1 ? (w - 4) / 2 : 0;
    d.box(2 + open, 2, w - 2, h, face);
    if (open < w - 4) {
        for (int32_t y = 6; y < h; y += 8) d.box(2 + open, y, w - 2, y + 1, shade(face, 70));
        d.box(w - 5, h / 2, w - 3, h / 2 + 2, brass);
    }
    d.box(0, 0, w, 2, shade(frame, 140));
}

void boardingPod(Pen& d) {
    const int32_t w = d.w(), h = d.h();
    const Rgba shell{200, 205, 215, 255}, glass{110, 200, 230, 255};
    // Three behaviours share this painter and only the size tells the parts apart, so the tests
    // must run from narrow to wide: up to 8 is the lamp, below 24 a side panel, anything wider the
    // pod with its glass.
    if (w <= 8) { // the top lamp
        d.oval(0, 0, w, h, d.f.row ? Rgba{250, 210, 90, 255} : Rgba{150, 120, 60, 255}, {80, 70, 50, 255});
        return;
    }
    if (w < 24) { // a side panel
        d.box(0, 0, w, h, shade(shell, 85)), d.box(0, 0, 1, h, shade(shell, 60)), d.box(w - 1, 0, w, h, shade(shell, 60));
        return;
    }
    d.oval(0, 0, w, h, shell, shade(shell, 55));
    d.oval(4, 6, w - 4, h - 8, glass, shade(glass, 60));
}

void heart(Pen& d) {
    const Rgba red{225, 50, 70, 255}, dark{140, 20, 40, 255};
    // Lifts the whole heart by one pixel on odd rows. Every y below uses the form n - up + 1, so
    // each shape must include it or it would come apart from the others while beating.
    const int32_t up = d.f.row % 2;
    d.oval(1, 1 - up + 1, 7, 7 - up + 1, red, dark), d.oval(5, 1 - up + 1, 11, 7 - up + 1, red, dark);
    for (int32_t j = 0; j < 5; ++j) d.box(2 + j, 5 + j - up + 1, 10 - j, 6 + j - up + 1, red);
    d.dot(6, 10 - up + 1, dark);
    d.box(3, 3 - up + 1, 5, 4 - up + 1, {250, 170, 180, 255});
}

void gem(Pen& d) {
    const Rgba teal{60, 210, 200, 255}, dark{20, 110, 120, 255}, light{200, 250, 240, 255};
    const int32_t w = d.w(), h = d.h();
    for (int32_t j = 0; j < h - 2; ++j) {
        // The half width grows over the first three rows and then shrinks to a point. With a
        // height of 12 it runs 2, 3, 4, then 4, 4, 3, 3, 2, 2, 1. As j stays below h - 2 it never
        // falls under 1, so no row is empty.
        const int32_t half = j < 3 ? 2 + j : (h - 2 - j) / 2 + 1;
        d.box(w / 2 - half, 1 + j, w / 2 + half, 2 + j, j < 3 ? light : teal);
    }
    d.box(w / 2 - 1, 4, w / 2, h - 3, dark);
    // Odd rows add a small cross-shaped glint in the upper right corner.
    if (d.f.row % 2) d.box(w - 3, 1, w - 2, 4, light), d.box(w - 4, 2, w - 1, 3, light);
}

// The save point: a blue crystal over a stone base, shining by row (column 1 in gold: the relay
// point's look).
void savePoint(Pen& d) {
    const int32_t w = d.w(), h = d.h();
    const bool relay = d.f.column % 2 == 1;
    const Rgba crystal = relay ? Rgba{240, 190, 70, 255} : Rgba{90, 170, 240, 255};
    const Rgba dark = shade(crystal, 55), light = shade(crystal, 160);
    d.box(3, h - 3, w - 3, h, {120, 115, 125, 255}), d.box(3, h - 3, w - 3, h - 2, {170, 165, 175, 255});
    // The crystal rises and falls over a base that stays still: it is one pixel lower when the row
    // leaves 1 on division by 3, otherwise at rest.
    const int32_t bob = d.f.row % 3 == 1 ? 1 : 0;
    for (int32_t j = 0; j < 11; ++j) {
        // Eleven rows shaped like a cut stone, with half widths 2, 2, 3, 3, 4 going down to the
        // widest part and 4, 3, 3, 2, 2, 1 below it.
        const int32_t half = j < 5 ? 1 + j / 2 + 1 : (11 - j) / 2 + 1;
        d.box(w / 2 - half, 1 + j + bob, w / 2 + half, 2 + j + bob, j < 3 ? light : crystal);
    }
    d.box(w / 2, 3 + bob, w / 2 + 1, 10 + bob, dark);
    if (d.f.row == 2) d.dot(2, 3, light), d.dot(w - 3, 6, light), d.dot(3, 9, light);
}

void drip(Pen& d) {
    const Rgba water{120, 190, 240, 255}, light{210, 240, 250, 255};
    // Row 0 is the drop swelling at the top, rows 1 and 2 share the falling drop, and the rest is
    // the splash. In the splash the two jets rise with the row: one pixel high on row 3, two on
    // row 4, three on row 5.
    switch (d.f.row) {
    case 0: d.oval(2, 0, 6, 3, water, shade(water, 70)); break;
    case 1:
    case 2:
        d.oval(2, 1, 6, 7, water, shade(water, 70)), d.dot(3, 3, light);
        for (int32_t j = 0; j < 2; ++j) d.box(3, 1 - j, 5, 2 - j, water);
        break;
    default:
        d.box(0, 6, 2, 7, water), d.box(6, 6, 8, 7, water), d.box(2, 4 - (d.f.row - 3), 3, 5, light),
            d.box(5, 4 - (d.f.row - 3), 6, 5, light);
        break;
    }
}

void bubble(Pen& d) {
    // The inside is partly transparent and the rim opaque, so the bubble keeps a clear outline.
    d.oval(0, 0, d.w(), d.h(), {150, 210, 240, 120}, {200, 240, 250, 255});
}

void debris(Pen& d, Rgba c) {
    d.oval(0, 0, d.w(), d.h(), c, shade(c, 60));
}

// Smoke and dust: a puff that grows and fades by row.
void puff(Pen& d, Rgba c) {
    const int32_t w = d.w(), h = d.h();
    const int32_t grow = d.f.row < 4 ? d.f.row : 4;
    // Fades by 35 a row, from 230 on row 0 to 20 on row 6. The limit at row 6 is needed: row 7
    // would give -15, which as a byte becomes 241, and the smoke would turn almost solid again.
    const uint8_t a = uint8_t(230 - 35 * (d.f.row < 6 ? d.f.row : 6));
    const Rgba col{c.r, c.g, c.b, a};
    // In a 16 by 16 frame the radius is 6 on row 0 and gains one pixel a row up to 10 on row 4, so
    // the late puff is wider than its frame.
    const int32_t r = std::min(w, h) * 2 / 5 + grow * w / 16;
    d.oval(w / 2 - r, h / 2 - r, w / 2 + r, h / 2 + r, col, {uint8_t(c.r * 3 / 4), uint8_t(c.g * 3 / 4), uint8_t(c.b * 3 / 4), a});
    if (r > 3) d.oval(w / 2 - r / 2 - 1, h / 2 - r / 2 - 1, w / 2, h / 2, shade(col, 130), shade(col, 130));
}

// A burst: a ring of rays that spreads by row.
void burst(Pen& d, Rgba c) {
    const int32_t w = d.w(), h = d.h(), k = d.f.row;
    const int32_t m = std::min(w, h);
    // Rows 0 and 1 are the flash and use no rays. For a 16 by 16 frame its radius is 7 and then 6,
    // so it is already shrinking when the ring of rays takes over.
    if (k < 2) { // the flash: a glowing disc
        const int32_t r = m * 9 / 20 - k;
        d.oval(w / 2 - r, h / 2 - r, w / 2 + r, h / 2 + r, c, shade(c, 70));
        d.oval(w / 2 - r / 2, h / 2 - r / 2, w / 2 + r / 2, h / 2 + r / 2, {255, 250, 215, 255}, {255, 250, 215, 255});
        return;
    }
    // The inner and outer ends of the rays. With the smaller side at 16, row 2 gives r0 = 3 and r1
    // = 6; each later row pushes both outwards while the ray length stays at a fifth of that side.
    const int32_t r0 = 1 + k * m / 14, r1 = r0 + m / 5;
    for (int32_t a = 0; a < 8; ++a) {
        // Directions are stored doubled and halved after the multiplication. Straight rays get the
        // full radius, diagonal ones half of it on each axis, about 0.7 of the length, which keeps
        // the ring roughly round without fractions.
        static const int8_t dir[8][2] = {{0, -2}, {1, -1}, {2, 0}, {1, 1}, {0, 2}, {-1, 1}, {-2, 0}, {-1, -1}};
        line(d.p, w / 2 + dir[a][0] * r0 / 2, h / 2 + dir[a][1] * r0 / 2, w / 2 + dir[a][0] * r1 / 2, h / 2 + dir[a][1] * r1 / 2, c);
    }
}

void spark(Pen& d, Rgba c) {
    const int32_t w = d.w(), h = d.h();
    if (d.f.row == 0) { // a diamond of light
        // Tests each pixel's centre in doubled coordinates, so even sizes stay symmetric in whole
        // numbers. In 8 by 8, pixel (0, 3) gives 7 * 8 + 1 * 8 = 64, just within the limit of 64,
        // while (0, 2) gives 80 and is left out. The white heart there is the four middle pixels,
        // whose sum of 2 is below 4.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (std::abs(2 * x + 1 - w) * h + std::abs(2 * y + 1 - h) * w <= w * h)
                    d.dot(x, y, std::abs(2 * x + 1 - w) + std::abs(2 * y + 1 - h) < std::min(w, h) / 2 ? Rgba{255, 250, 225, 255} : c);
        return;
    }
    const int32_t r = d.f.row % 2 ? w / 4 : w / 2 - 1;
    // The arm is two pixels thick for an even height and one for an odd height, so it stays
    // centred: height 8 fills rows 3 and 4, height 7 only row 3. The upright arm does the same
    // with the width, and both take their reach from the width.
    d.box(w / 2 - r, h / 2 - 1 + h % 2, w / 2 + r, h / 2 + 1, c);
    d.box(w / 2 - 1 + w % 2, h / 2 - r, w / 2 + 1, h / 2 + r, c);
    d.dot(w / 2, h / 2, {255, 250, 225, 255});
}

void streak(Pen& d, Rgba c) {
    // Loses 40 of alpha per row and stops at 40 from row 5 on, so a long animation stays faintly
    // visible and the byte cannot wrap round.
    const uint8_t a = uint8_t(240 - 40 * (d.f.row < 5 ? d.f.row : 5));
    // Row 0 fills the full height. Later rows keep a line two pixels thick and give up two pixels
    // a row at the right end, where the next box puts a three-pixel tip of full height.
    d.box(0, d.f.row ? d.h() / 2 - 1 : 0, d.w() - d.f.row * 2, d.f.row ? d.h() / 2 + 1 : d.h(), {c.r, c.g, c.b, a});
    d.box(d.w() - d.f.row * 2 - 3, 0, d.w() - d.f.row * 2, d.h(), {c.r, c.g, c.b, a});
}

void attention(Pen& d) {
    const Rgba bubbleColour{250, 235, 150, 255}, edge{150, 90, 30, 255}, mark{200, 50, 40, 255};
    d.oval(1, 0, d.w() - 1, d.h() - 3, bubbleColour, edge);
    d.box(d.w() / 2 - 2, d.h() - 4, d.w() / 2 + 1, d.h() - 1, bubbleColour);
    // On odd columns the stroke is one pixel shorter, so the mark twitches above its steady dot.
    d.box(7, 2, 9, 8 - d.f.column % 2, mark), d.box(7, 9, 9, 11, mark);
}

void arrowMarker(Pen& d, int32_t way) {
    const Rgba c{250, 220, 110, 230};
    const int32_t w = d.w(), h = d.h();
    d.box(0, 0, w, h, {250, 200, 90, 80});
    // The direction is 0 for left, 1 for up, 2 for right and 3 for down, so even values are the
    // level arrows and odd ones the upright ones. The faint square drawn just before marks the
    // whole area that the arrow stands for.
    if (way % 2 == 0) {
        for (int32_t i = 0; i < 5; ++i) {
            // The head is built from its tip: step i lies i columns further in and is 2 * i + 1
            // pixels high, so the side it starts from decides where the arrow points.
            const int32_t x = way == 0 ? 2 + i : w - 3 - i;
            d.box(x, h / 2 - i, x + 1, h / 2 + i + 1, c);
        }
        d.box(6, h / 2 - 1, w - 6, h / 2 + 1, c);
    } else {
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t y = way == 1 ? 2 + i : h - 3 - i;
            d.box(w / 2 - i, y, w / 2 + i, y + 1, c);
        }
        d.box(w / 2 - 1, 6, w / 2 + 1, h - 6, c);
    }
}

void beam(Pen& d) {
    const Rgba c{120, 240, 230, uint8_t(d.f.column % 2 ? 140 : 230)};
    d.box(0, 0, d.w(), d.h(), c);
    // Takes its alpha from the beam's own colour, so the bright core dims together with the rest
    // on odd columns.
    d.box(d.w() / 2, 0, d.w() / 2 + 1, d.h(), {230, 255, 250, c.a});
}

void boulder(Pen& d) {
    const Rgba rock{140, 120, 100, 255};
    d.oval(0, 0, d.w(), d.h(), rock, shade(rock, 55));
    d.oval(8, 8, d.w() / 2, d.h() / 2, shade(rock, 125), shade(rock, 125));
    // The dents have fixed places, from column 10 to 46 and in two staggered rows from 30 down, so
    // they fit a large frame only.
    for (int32_t k = 0; k < 5; ++k) d.oval(10 + k * 8, 30 + (k % 2) * 8, 15 + k * 8, 34 + (k % 2) * 8, shade(rock, 80), shade(rock, 80));
}

void sunflower(Pen& d) {
    const int32_t w = d.w(), h = d.h();
    const Rgba petal{250, 200, 50, 255}, centre{120, 70, 30, 255}, stem{60, 150, 60, 255};
    d.box(w / 2 - 1, h / 2, w / 2 + 1, h, stem);
    d.oval(w / 2 - 6, h - 8, w / 2, h - 4, stem, shade(stem, 60));
    // Only row 1 counts as open. The petals then reach the frame's side edges and one row further
    // down, while the face keeps its place.
    const int32_t open = d.f.row == 1 ? 1 : 0; // its flag on: it opens wide as a platform
    d.oval(1 - open, 1, w - 1 + open, 13 + open, petal, shade(petal, 60));
    d.oval(w / 2 - 3, 4, w / 2 + 3, 10, centre, shade(centre, 60));
    d.dot(w / 2 - 1, 6, pupil), d.dot(w / 2 + 1, 6, pupil);
}

void ball(Pen& d) {
    const Rgba c{240, 120, 60, 255};
    d.oval(1, 1, d.w() - 1, d.h() - 1, c, shade(c, 55));
    d.box(4, 4, 7, 6, shade(c, 160));
    d.box(2, d.h() / 2, d.w() - 2, d.h() / 2 + 1, shade(c, 70));
}

// A big sign of 32 x 40 (npc 131): a notice board on two posts.
void noticeBoard(Pen& d) {
    const Rgba wood{160, 110, 60, 255}, paper{235, 225, 195, 255};
    // The posts begin at row 16, behind the board that ends at row 21 and is drawn over them, so
    // they look fixed to its back.
    d.box(4, 16, 7, d.h(), shade(wood, 70)), d.box(d.w() - 7, 16, d.w() - 4, d.h(), shade(wood, 70));
    d.box(0, 2, d.w(), 22, wood), d.p.outline(0, 2, d.w(), 22, shade(wood, 55));
    d.box(4, 5, 14, 19, paper), d.box(17, 6, 28, 14, paper);
    for (int32_t y = 8; y < 18; y += 3) d.box(6, y, 12, y + 1, shade(paper, 60));
}

// Leaves for the small npc 132 and the animated 133: a fluttering butterfly.
void butterfly(Pen& d) {
    const Rgba wing{230, 120, 200, 255}, body{60, 40, 50, 255};
    // The wings draw in by one pixel at top and bottom when row plus column is odd. Using the sum
    // makes the flapping work for sheets that animate along rows and for those that animate along
    // columns.
    const int32_t flap = (d.f.row + d.f.column) % 2;
    const int32_t w = d.w(), h = d.h();
    d.oval(1, flap, w / 2, h - flap, wing, shade(wing, 60));
    d.oval(w / 2, flap, w - 1, h - flap, wing, shade(wing, 60));
    d.box(w / 2 - 1, 1, w / 2 + 1, h - 1, body);
}

// The generic look: a rounded shape in a colour by role.
void generic(Pen& d, Rgba c) {
    const int32_t w = d.w(), h = d.h();
    if (w < 6 || h < 6) {
        d.box(0, 0, w, h, c);
        return;
    }
    d.oval(0, 0, w, h, c, shade(c, 55));
    d.box(w / 4, h / 4, w / 4 + 2, h / 4 + 1, shade(c, 150));
}

// The name a role folder's kind row gives the behaviour; null for one no folder makes.
const char* behaviourName(vqUnitBehaviour b) {
    // Searches folder by folder, then each file and each of its kinds, and returns the first
    // match, so of two kinds with the same behaviour the earlier name counts. The text belongs to
    // the tables and must not be freed.
    for (int32_t f = 0; f < unitBehaviourFolderCount; ++f) {
        const vqBehaviourFolder& folder = *unitBehaviourFolders[f];
        for (int32_t i = 0; i < folder.fileCount; ++i)
            for (int32_t k = 0; k < folder.files[i]->count; ++k)
                if (folder.files[i]->kinds[k].row.behaviour == b) return folder.files[i]->kinds[k].behaviourName;
    }
    return nullptr;
}

} // namespace

// Paints one frame and says whether a painter was found. On return, outline tells the caller if
// the figure should get an outline; it starts as true, and effects such as bubbles, smoke, sparks,
// beams and arrows set it to false.
bool paintUnitFrame(Picture& p, vqUnitBehaviour b, const FrameSpot& f, bool& outline) {
    Pen d{p, f};
    outline = true;
    const bool right = f.column % 2 == 1;
    // Kinds are told by their behaviour's name: the behaviours themselves are private to their files.
    const char* name = behaviourName(b);
    // A full, case-sensitive match on the name, and false throughout when the behaviour has none;
    // then only the tests on unitBehaviourDefault with a type id can still succeed. The order of
    // the chain matters where a name appears twice: the gate parts of 32 x 48 and 24 x 24 and the
    // board 32 wide must be tested before the general entry for the same name, which would
    // otherwise take them.
    const auto is = [&](const char* x) { return name && std::strcmp(name, x) == 0; };
    if (is("unitBehaviourCrawlerEnemy")) crawler(d);
    else if (is("unitBehaviourCrawler")) greenCrawler(d);
    else if (is("unitBehaviourWallTurnWalker")) armouredWalker(d);
    else if (is("unitBehaviourWrapWalker")) tallWalker(d);
    else if (is("unitBehaviourPopUpEnemy") || is("unitBehaviourFallOnPlayer")) spider(d, f.row > 0);
    else if (is("unitBehaviourCeilingDropper")) spider(d, true);
    else if (is("unitBehaviourDropperMount")) dropperMount(d);
    else if (is("unitBehaviourStillEnemy") || is("unitBehaviourStillEnemyFloor")) urchin(d);
    else if (is("unitBehaviourFallingCrusher") || is("unitBehaviourSolidEnemy")) stoneFace(d, f.row == 1 || is("unitBehaviourSolidEnemy"));
    else if (is("unitBehaviourCrusherTopPart")) crusherTop(d);
    else if (is("unitBehaviourShakeAndDrop")) icicles(d);
    else if (is("unitBehaviourPeriodicFaller")) spikeBall(d);
    else if (is("unitBehaviourBulletShooter")) turret(d);
    else if (is("unitBehaviourSpreadShooter")) spitter(d, false, right);
    else if (is("unitBehaviourCeilingShooter")) spitter(d, true, right);
    else if (is("unitBehaviourEnemyShot")) shot(d, f.typeId == 272 ? Rgba{250, 150, 60, 255} : Rgba{200, 90, 240, 255}, f.typeId == 272 ? Rgba{200, 60, 30, 255} : Rgba{120, 40, 160, 255});
    else if (is("unitBehaviourBurstingBlock")) block(d, 0);
    else if (is("unitBehaviourFallingBlock")) block(d, 1);
    else if (is("unitBehaviourSolidBlocker") || is("unitBehaviourRisingBlock")) block(d, 2);
    else if (is("unitBehaviourCyclingPlatform")) cyclingPlatform(d);
    else if (is("unitBehaviourRailLiftH") || is("unitBehaviourRailLiftV")) railLift(d);
    else if (is("unitBehaviourFloatPlatform")) floatPlatform(d);
    else if (is("unitBehaviourSinkingPlatform")) sinkingPlatform(d);
    else if (is("unitBehaviourLiftHazardPart")) hazardBar(d);
    else if (is("unitBehaviourSwingLiftV") || is("unitBehaviourSwingLiftH")) swingLift(d);
    else if (is("unitBehaviourGondola")) gondola(d);
    else if (is("unitBehaviourGondolaPart")) pulley(d);
    else if (is("unitBehaviourMovingPillar") || is("unitBehaviourCarrierPart")) pillar(d);
    else if (is("unitBehaviourBouncePad")) bouncePad(d);
    else if (is("unitBehaviourChainBlock")) chainBlock(d);
    else if (is("unitBehaviourPassThrough")) passThrough(d);
    else if (is("unitBehaviourGoal")) goal(d);
    else if (is("unitBehaviourGoalGatePart") && f.w == 32 && f.h == 48) gatePanel(d);
    else if (is("unitBehaviourGoalGatePart") && f.w == 24 && f.h == 24) goal(d);
    else if (is("unitBehaviourGoalGatePart") || is("unitBehaviourGate")) gateSmall(d);
    else if (is("unitBehaviourDoor")) door(d);
    else if (is("unitBehaviourBoardingPod") || is("unitBehaviourBoardingPodTop") || is("unitBehaviourBoardingPodSide")) boardingPod(d);
    else if (is("unitBehaviourHealPickup")) heart(d);
    else if (is("unitBehaviourPickup")) gem(d);
    else if (is("unitBehaviourSavePoint")) savePoint(d);
    else if (is("unitBehaviourDrip")) drip(d);
    else if (is("unitBehaviourBubble")) bubble(d), outline = false;
    else if (is("unitBehaviourDebris") || is("particleBehaviourChip")) debris(d, {150, 120, 95, 255}), outline = false;
    else if (is("unitBehaviourAngledFragment")) debris(d, {160, 140, 120, 255});
    else if (is("unitBehaviourTestCircle")) boulder(d);
    else if (is("unitBehaviourHimawari")) sunflower(d);
    else if (is("unitBehaviourBouncer")) ball(d);
    else if (is("unitBehaviourAtten") && f.w == 32) noticeBoard(d);
    else if (is("unitBehaviourAtten") || (b == unitBehaviourDefault && f.typeId == 133)) butterfly(d);
    else if (is("unitBehaviourBlinkingColumn")) beam(d), outline = false;
    else if (is("unitBehaviourToL2")) arrowMarker(d, 0), outline = false;
    else if (is("unitBehaviourToU2")) arrowMarker(d, 1), outline = false;
    else if (is("unitBehaviourToR2")) arrowMarker(d, 2), outline = false;
    else if (is("unitBehaviourToD2")) arrowMarker(d, 3), outline = false;
    else if (is("particleBehaviourAttentionMark")) attention(d);
    else if (is("particleBehaviourSlowingPuff") || is("particleBehaviourFallingPuff") || is("particleBehaviourPuffEmitter") || is("particleBehaviourScatter"))
        puff(d, {225, 220, 210, 255}), outline = false;
    else if (is("particleBehaviourAnimate") || is("particleBehaviourLargeAnim") || is("particleBehaviourSpiral") || is("particleBehaviourParentEffect"))
        burst(d, f.typeId == 24 ? Rgba{250, 215, 80, 255} : f.typeId == 0 ? Rgba{250, 250, 200, 255} : Rgba{250, 160, 70, 255}), outline = false;
    else if (is("particleBehaviourSlowingSpark") || is("particleBehaviourSparkEmitter") || is("particleBehaviourSpiralTrail") || is("particleBehaviourFloatingSpeck") || is("particleBehaviourDrift") || is("particleBehaviourPoseAttached"))
        spark(d, {250, 230, 150, 255}), outline = false;
    else if (is("particleBehaviourStreak")) streak(d, {230, 240, 250, 255}), outline = false;
    else if (b == unitBehaviourDefault && f.typeId == 16) spark(d, {250, 200, 90, 255}), outline = false;
    else {
        (void)generic;
        // Nothing has been drawn at this point and outline is still true, so the caller has to
        // look at the result before it uses the picture.
        return false;
    }
    return true;
}

} // namespace demoart
