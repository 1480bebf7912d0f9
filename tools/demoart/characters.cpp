/*
 * Paints the island's people in code, as small pixel pictures built from rectangles, dots, lines
 * and ellipses. A sheet function loops over poses and facings; for each frame, a drawing function
 * paints a figure facing right into a small scratch picture, rim outlines it, and stamp copies it
 * to its cell, mirrored for the left-facing column. Within a figure, later shapes cover earlier
 * ones, so the order of the calls is the order of the layers. The player and people sheets go into
 * a picture the caller owns, while the faces are built and saved to PNG files here.
 */
#include "tools/demoart/characters.h"

#include <string>

namespace demoart {

namespace {

// Colours shared by several figures: skin, cheek and eye serve the small frames as well as the
// faces, while ink is used for the outlines alone.
const Rgba ink{20, 18, 32, 255}, skin{240, 196, 150, 255}, skinShade{205, 150, 112, 255},
    cheek{235, 140, 130, 255}, eye{30, 28, 48, 255};
// Kix: a red cap, brown hair, an orange scarf, the blue suit, a satchel and brown boots.
const Rgba cap{200, 50, 60, 255}, capLight{232, 96, 96, 255}, capDark{140, 30, 42, 255},
    hair{120, 66, 36, 255}, scarf{232, 110, 40, 255}, scarfDark{180, 70, 30, 255},
    suitDark{42, 62, 156, 255}, suitLight{96, 128, 226, 255}, trousers{44, 50, 92, 255},
    belt{110, 70, 40, 255}, buckle{240, 200, 70, 255}, bag{160, 108, 56, 255}, bagLight{190, 135, 75, 255},
    boot{96, 58, 36, 255}, bootDark{64, 38, 26, 255};

// Draws into a 32 x 24 picture facing right; the caller outlines and mirrors it.
struct Figure {
    // Held by reference, so the picture must outlive the Figure.
    Picture& p;
    // The column that x offsets count from: 16 is the middle of Kix's 32 pixel frame, and
    // drawPerson passes 8 for its 16 pixel one. Rows have no such offset and count from the top of
    // the picture.
    int32_t cx = 16;
    // Right and bottom edges are exclusive: with cx at 16, a box from -4 to 4 covers columns 12 to
    // 19.
    void box(int32_t l, int32_t t, int32_t r, int32_t b, Rgba c) { p.fill(cx + l, t, cx + r, b, c); }
    void dot(int32_t x, int32_t y, Rgba c) { p.set(cx + x, y, c); }
};

// Adds dy to every row, so a pose can raise the head together with the body; -1 lifts it one
// pixel. Either flag replaces the open eye and the cheek with three dots in the shape of a ">",
// and hurt also opens the mouth.
void kixHead(Figure& f, int32_t dy, bool hurt, bool closed) {
    f.box(-4, 3 + dy, 4, 11 + dy, skin);
    f.box(-4, 3 + dy, -1, 9 + dy, hair);   // hair at the back
    f.box(-1, 3 + dy, 3, 4 + dy, hair);    // fringe
    f.box(-2, 6 + dy, -1, 8 + dy, skinShade); // ear
    if (hurt || closed) {
        f.dot(2, 6 + dy, eye), f.dot(3, 7 + dy, eye), f.dot(2, 8 + dy, eye);
        if (hurt) f.box(1, 9 + dy, 3, 10 + dy, capDark); // open mouth
    } else {
        f.box(2, 6 + dy, 3, 8 + dy, eye);
        f.dot(3, 9 + dy, cheek);
    }
    // The cap and its brim, with a gold badge.
    f.box(-4, 1 + dy, 4, 4 + dy, cap);
    f.box(-3, 1 + dy, 2, 2 + dy, capLight);
    // The brim runs out to column 6, past the face that ends at column 3, which is what makes the
    // head read as facing right.
    f.box(2, 4 + dy, 7, 5 + dy, capDark);
    f.dot(-1, 2 + dy, buckle);
}

// Takes the same dy as kixHead. Call it after the legs and before the head and arms, so that the
// arms lie over the suit.
void kixBody(Figure& f, int32_t dy) {
    f.box(-5, 11 + dy, 5, 18 + dy, kixSuit);
    f.box(-5, 11 + dy, -4, 17 + dy, suitDark);
    f.box(4, 12 + dy, 5, 13 + dy, suitLight);
    f.box(-5, 17 + dy, 5, 18 + dy, belt);
    f.box(1, 17 + dy, 3, 18 + dy, buckle);
    f.box(-5, 10 + dy, 5, 11 + dy, scarf);
    f.box(-2, 11 + dy, 0, 12 + dy, scarfDark); // the knot
    // The satchel at the back and its strap over the front shoulder.
    f.box(-8, 14 + dy, -5, 18 + dy, bag);
    f.box(-8, 14 + dy, -5, 15 + dy, bagLight);
    f.box(2, 12 + dy, 4, 13 + dy, belt);
}

// The hips stay fixed at columns -4 to -2 and 1 to 3, and the arguments move the boots alone. A
// boot at y 21 covers rows 21 to 23 and so stands on the bottom row of the frame; a smaller y
// lifts the foot and shortens that trouser leg. The back boot is 4 pixels wide and the front one
// 5.
void kixLegs(Figure& f, int32_t backX, int32_t backY, int32_t frontX, int32_t frontY) {
    // Each leg: trousers from the hip down to its boot at (x, y), the boot 5 wide and 3 high.
    f.box(-4, 18, -1, backY, trousers);
    f.box(1, 18, 4, frontY, trousers);
    f.box(backX, backY, backX + 4, backY + 3, boot);
    f.box(backX, backY + 2, backX + 4, backY + 3, bootDark);
    f.box(frontX, frontY, frontX + 5, frontY + 3, boot);
    f.box(frontX, frontY + 2, frontX + 5, frontY + 3, bootDark);
}

// An arm in the suit's cloth, its lower edge shaded, the hand at (hx, hy).
void kixArm(Figure& f, int32_t l, int32_t t, int32_t r, int32_t b, int32_t hx, int32_t hy) {
    // The position is given in full, with no dy, so a pose that raises the body has to raise the
    // arm's rows itself. The hand is a 2 x 2 square with (hx, hy) as its top left corner.
    f.box(l, t, r, b, kixSuit);
    f.box(l, b - 1, r, b, suitDark);
    f.box(hx, hy, hx + 2, hy + 2, skin);
}

// Paints one pose in layers: legs, body, head, then arms. A value that is no pose, such as the
// count kixPoses, paints nothing.
void drawKix(Picture& p, KixPose pose) {
    Figure f{p};
    switch (pose) {
    case kixStand:
        kixLegs(f, -4, 21, 1, 21);
        kixBody(f, 0);
        kixHead(f, 0, false, false);
        kixArm(f, 2, 12, 3, 17, 1, 17);
        break;
    case kixStrideA:
        // Drawn by hand because this stride spreads the hips to columns -6 to -4 and 3 to 5, which
        // kixLegs cannot do.
        f.box(-6, 18, -3, 21, trousers), f.box(3, 18, 6, 21, trousers);
        f.box(-7, 21, -3, 24, boot), f.box(-7, 23, -3, 24, bootDark);
        f.box(3, 21, 8, 24, boot), f.box(3, 23, 8, 24, bootDark);
        kixBody(f, 0);
        kixHead(f, 0, false, false);
        kixArm(f, -3, 12, -2, 16, -4, 16); // the front arm swings back
        kixArm(f, 5, 12, 6, 15, 5, 15);    // the back arm forward
        break;
    case kixStrideB:
        // The passing step: the front boot is lifted two rows, to 19, and body and head rise by
        // one. The arm starts at row 11 instead of the 12 used when standing, to follow them.
        kixLegs(f, -3, 21, 2, 19);
        kixBody(f, -1);
        kixHead(f, -1, false, false);
        kixArm(f, 2, 11, 4, 15, 3, 15);
        break;
    case kixFall:
        kixLegs(f, -6, 20, 2, 20);
        // Shifts the back trouser leg one pixel outwards: the columns kixLegs painted, -4 to -2,
        // are cleared first, then -5 to -3 are painted. This has to follow kixLegs.
        f.box(-4, 18, -1, 20, clear), f.box(-5, 18, -2, 20, trousers);
        kixBody(f, 0);
        f.box(-9, 8, -5, 11, scarf); // the scarf's tail blown up
        kixHead(f, 0, false, false);
        kixArm(f, 3, 5, 5, 12, 3, 3);    // arms up
        kixArm(f, -7, 5, -5, 12, -7, 3);
        break;
    case kixHover:
        f.box(-4, 18, 0, 20, trousers), f.box(1, 18, 5, 20, trousers);
        // Both boots end above the bottom row, the back one at row 21 and the front one at row 20,
        // so the figure hangs in the air.
        f.box(-5, 19, -1, 22, boot), f.box(-5, 21, -1, 22, bootDark);
        f.box(2, 18, 7, 21, boot), f.box(2, 20, 7, 21, bootDark);
        kixBody(f, 0);
        f.box(-12, 10, -5, 12, scarf), f.box(-12, 11, -6, 12, scarfDark); // fluttering
        kixHead(f, 0, false, true);
        kixArm(f, 5, 12, 9, 14, 9, 12); // arms out
        kixArm(f, -9, 12, -5, 14, -11, 12);
        break;
    case kixHurt:
        kixLegs(f, -5, 21, 2, 20);
        kixBody(f, 0);
        kixHead(f, 0, true, false);
        kixArm(f, 3, 6, 5, 12, 4, 4);
        kixArm(f, -8, 9, -5, 11, -10, 8);
        break;
    case kixDown: {
        // Lying on the back, head to the front, eyes shut.
        f.box(-14, 18, -10, 23, boot), f.box(-14, 18, -13, 23, bootDark);
        // The upright helpers are of no use here, so the figure is laid out along x: boots from
        // column -14, then trousers, suit, scarf and head, with the cap ending at the right edge
        // of the frame.
        f.box(-10, 19, -4, 23, trousers);
        f.box(-5, 17, 4, 23, kixSuit), f.box(-5, 22, 4, 23, suitDark);
        f.box(-1, 17, 1, 23, belt);
        f.box(3, 17, 6, 23, scarf);
        f.box(6, 15, 13, 23, skin);
        f.box(6, 21, 13, 23, hair);
        f.box(9, 17, 11, 18, eye);
        f.box(13, 15, 16, 23, cap), f.box(12, 13, 13, 18, capDark);
        f.box(-3, 16, 0, 17, suitDark), f.box(-4, 15, -2, 17, skin); // an arm flung up
        break;
    }
    default:
        break;
    }
}

// Copies a picture's pixels (scaled, mirrored when asked) into another at (x, y).
void stamp(const Picture& from, Picture& to, int32_t x, int32_t y, bool mirror, int32_t scale = 1) {
    // Transparent source pixels are skipped, so whatever the target already shows there stays.
    // Mirroring reverses the column that is read, not the one written: in a 32 wide picture, i = 0
    // reads column 31. Each pixel becomes a square of scale by scale; at scale 2, i = 3 fills
    // columns x + 6 and x + 7.
    const int32_t w = from.surface.width, h = from.surface.height;
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i) {
            const uint8_t* px = from.surface.pixel(mirror ? w - 1 - i : i, j);
            if (px[3] == 0) continue;
            to.fill(x + i * scale, y + j * scale, x + (i + 1) * scale, y + (j + 1) * scale, {px[0], px[1], px[2], px[3]});
        }
}

void drawPerson(Picture& p, Person who, bool glad) {
    // Offsets count from column 8, the middle of the 16 pixel frame. The ellipse and line helpers
    // take the picture's own columns, so those calls add f.cx themselves.
    Figure f{p, 8};
    switch (who) {
    case Person::tessa: {
        const Rgba robe{236, 226, 204, 255}, robeDark{190, 175, 150, 255}, gold{230, 180, 60, 255},
            sash{190, 50, 64, 255}, plum{84, 44, 84, 255}, staff{140, 92, 50, 255};
        // When glad, the staff and the hand on it go up by two rows while the robe stays put.
        const int32_t lift = glad ? 2 : 0;
        f.box(-4, 2, 3, 16, plum); // long hair down the back
        f.box(-3, 3, 3, 10, skin);
        f.box(-3, 2, 3, 4, plum), f.box(-3, 2, -1, 9, plum);
        f.box(1, 6, 2, 7 + (glad ? 0 : 1), eye);
        if (glad) f.dot(0, 8, cheek), f.dot(2, 8, cheek);
        for (int32_t j = 10; j < 24; ++j) {
            // The robe widens by a pixel on each side every four rows: half is 3 at row 10, 4 at
            // row 14, 5 at row 18 and 6 at the gold hem in rows 22 and 23.
            const int32_t half = 3 + (j - 10) / 4;
            f.box(-half, j, half, j + 1, j >= 22 ? gold : robe);
            f.dot(-half, j, robeDark);
        }
        f.box(-3, 14, 3, 15, sash);
        f.box(-1, 11, 1, 20, robeDark); // the fold
        // The staff in the front hand, its gold ring at the top.
        f.box(4, 3 - lift, 5, 24 - lift, staff);
        // The ring's top stays at row 0 and only its bottom edge moves with the lift, from 6 to 4,
        // so the raised ring gets flatter instead of leaving the frame.
        ellipse(p, f.cx + 2, 0, f.cx + 8, 5 - lift + 1, {0, 0, 0, 0}, gold);
        f.box(2, 13 - lift, 5, 15 - lift, skin);
        break;
    }
    case Person::pim: {
        const Rgba straw{232, 200, 100, 255}, strawDark{180, 140, 60, 255}, stripe{70, 140, 205, 255},
            white{232, 228, 214, 255}, shorts{120, 80, 50, 255}, rod{150, 100, 55, 255};
        // When glad, nearly every part is drawn one row higher, a small hop that leaves the bottom
        // row empty.
        const int32_t up = glad ? 1 : 0;
        f.box(-6, 8 - up, 6, 10 - up, straw), f.box(-6, 9 - up, 6, 10 - up, strawDark);
        f.box(-3, 6 - up, 3, 9 - up, straw), f.box(-3, 8 - up, 3, 9 - up, {190, 60, 60, 255});
        f.box(-3, 10 - up, 3, 15 - up, skin);
        f.box(1, 11 - up, 2, 13 - up, eye);
        f.dot(2, 13 - up, cheek);
        // The stripe colour follows j before the shift, so the shirt keeps its pattern, white at
        // top and bottom, when he hops.
        for (int32_t j = 15; j < 20; ++j) f.box(-3, j - up, 3, j + 1 - up, (j % 2) ? white : stripe);
        f.box(-3, 20 - up, 3, 22 - up, shorts);
        f.box(-2, 22 - up, 0, 24 - up, skin), f.box(1, 22 - up, 3, 24 - up, skin);
        // The fishing rod, its line hanging.
        line(p, f.cx + 3, 19 - up, f.cx + 7, 3 - up, rod);
        f.box(7, 4 - up, 8, 12 - up, {200, 200, 190, 255});
        // Drawn only when glad, so its rows already allow for the hop and take no up.
        if (glad) f.box(-5, 12, -3, 15, skin); // a waving hand
        f.box(3, 17 - up, 5, 19 - up, skin);
        break;
    }
    case Person::bram: {
        const Rgba iron{125, 130, 140, 255}, ironLight{170, 175, 185, 255}, beard{150, 115, 85, 255},
            coat{70, 112, 82, 255}, coatDark{46, 80, 58, 255}, keys{230, 190, 70, 255};
        f.box(-4, 1, 4, 5, iron), f.box(-3, 1, 3, 2, ironLight), f.box(-1, 0, 1, 1, {200, 60, 60, 255});
        f.box(-4, 5, 4, 11, skin);
        f.box(-4, 4, 5, 5, iron);
        f.box(1, 6, 3, 7, eye);
        f.box(0, 5, 3, 6, beard); // a bushy brow
        f.box(-4, 8, 4, 13, beard), f.box(-2, 8, 3, 9, skin);
        f.box(-6, 11, 6, 21, coat);
        f.box(-6, 11, -5, 21, coatDark), f.box(-1, 13, 0, 21, coatDark);
        f.box(-6, 17, 6, 18, belt);
        ellipse(p, f.cx + 2, 17, f.cx + 6, 21, {0, 0, 0, 0}, keys);
        f.box(-5, 21, -1, 24, boot), f.box(1, 21, 5, 24, boot);
        if (glad) {
            // The raised arm fills columns 14 and 15 of the frame, the last two, so there is no
            // room to move it further out.
            f.box(6, 7, 8, 13, coatDark), f.box(6, 5, 8, 7, skin);
        } else {
            f.box(4, 12, 6, 18, coatDark), f.box(4, 18, 6, 20, skin);
        }
        break;
    }
    }
}

// A face of 32 x 32 at (x, 0): the person's colours, `expression` 0 normal, 1 mouth open, 2 sad,
// 3 glad.
void drawFace(Picture& p, int32_t x, int32_t who, int32_t expression) {
    // A rounded backdrop in the person's colour, so the face reads on the talk window.
    const Rgba backs[4] = {{70, 110, 190, 255}, {150, 110, 170, 255}, {60, 150, 160, 255}, {90, 130, 90, 255}};
    // who must be 0 to 3, in the order Kix, Tessa, Pim, Bram; it indexes the table unchecked.
    const Rgba back = backs[who];
    for (int32_t j = 1; j < 31; ++j)
        for (int32_t i = 1; i < 31; ++i) {
            // dx and dy measure how far a pixel lies inside a corner zone, and are 0 elsewhere. A
            // squared distance above 16 is left out, which rounds the corners: (2, 2) gives 9 + 9
            // = 18 and is skipped, (2, 3) gives 9 + 4 = 13 and is painted.
            const int32_t dx = i < 5 ? 5 - i : i > 26 ? i - 26 : 0, dy = j < 5 ? 5 - j : j > 26 ? j - 26 : 0;
            if (dx * dx + dy * dy > 16) continue;
            p.set(x + i, j, mix(shade(back, 120), back, j, 31));
        }
    // The head gets a picture of its own so that the outline follows the head and not the
    // backdrop; stamp then lays it over the backdrop.
    Picture head(32, 32);
    const auto box = [&](int32_t l, int32_t t, int32_t r, int32_t b, Rgba c) { head.fill(l, t, r, b, c); };
    // Hair and headwear behind and over a round face.
    Rgba hairColour = hair;
    if (who == 1) hairColour = {84, 44, 84, 255};
    if (who == 3) hairColour = {150, 115, 85, 255};
    // Painted before the face ellipse so that the hair lies behind it.
    if (who == 1) box(6, 8, 26, 30, hairColour); // Tessa's long hair
    ellipse(head, 7, 6, 25, 28, skin, skinShade);
    int32_t eyeY = 15;
    switch (who) {
    case 0: // Kix: the cap with its brim
        box(7, 9, 10, 17, hairColour), box(10, 9, 24, 11, hairColour);
        ellipse(head, 6, 1, 26, 13, cap, capDark);
        box(7, 8, 25, 10, cap), box(17, 9, 30, 11, capDark);
        box(9, 3, 18, 5, capLight), box(15, 5, 17, 7, buckle);
        break;
    case 1: // Tessa: parted hair and a gold pin
        ellipse(head, 7, 4, 25, 14, hairColour, hairColour);
        box(15, 5, 17, 12, shade(hairColour, 70));
        box(22, 8, 25, 11, {230, 180, 60, 255});
        break;
    case 2: // Pim: the straw hat
        ellipse(head, 1, 6, 31, 14, {232, 200, 100, 255}, {180, 140, 60, 255});
        ellipse(head, 8, 1, 24, 11, {232, 200, 100, 255}, {180, 140, 60, 255});
        box(8, 8, 24, 10, {190, 60, 60, 255});
        // Two rows lower than for the others, because the straw brim comes down further over the
        // face.
        eyeY = 17;
        break;
    default: // Bram: the helmet and a beard
        ellipse(head, 6, 1, 26, 14, {125, 130, 140, 255}, {80, 84, 95, 255});
        box(5, 11, 27, 13, {80, 84, 95, 255}), box(10, 3, 18, 5, {170, 175, 185, 255});
        ellipse(head, 7, 18, 25, 31, hairColour, shade(hairColour, 75));
        box(11, 16, 21, 18, hairColour);
        break;
    }
    // Eyes, brows, cheeks and the mouth by expression.
    const int32_t mouthY = who == 3 ? 23 : 23;
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t ex = side ? 19 : 12;
        if (expression == 3) { // glad: the eyes closed in arcs
            // With eyeY at 15, the left eye becomes pixels 12 and 13 on row 15 with 11 and 14 on
            // row 16, an arch.
            box(ex - 1, eyeY + 1, ex, eyeY + 2, eye), box(ex, eyeY, ex + 2, eyeY + 1, eye), box(ex + 2, eyeY + 1, ex + 3, eyeY + 2, eye);
        } else {
            box(ex, eyeY - 1, ex + 2, eyeY + 3, eye);
            box(ex, eyeY - 1, ex + 1, eyeY, {235, 235, 240, 255});
        }
        if (expression == 2) box(ex - 1, eyeY - 3 + side, ex + 3, eyeY - 2 + side, shade(hairColour, 60)), box(ex - 1, eyeY - 2 + (1 - side) * 0, ex + 3 - 2 * side, eyeY - 1, shade(hairColour, 60));
        // Bram has no cheeks: they would fall on row 19, where his beard already is.
        if (who != 3) box(ex - 2, eyeY + 4, ex + 1, eyeY + 5, cheek);
    }
    const Rgba mouth{150, 50, 60, 255};
    switch (expression) {
    // The corners of the mouth make the mood: one row above the bar for normal, and one row below
    // it for sad.
    case 0: box(14, mouthY, 19, mouthY + 1, mouth), head.set(13, mouthY - 1, mouth), head.set(19, mouthY - 1, mouth); break;
    case 1: ellipse(head, 13, mouthY - 2, 19, mouthY + 3, {120, 30, 45, 255}, mouth); break;
    case 2: box(14, mouthY, 19, mouthY + 1, mouth), head.set(13, mouthY + 1, mouth), head.set(19, mouthY + 1, mouth); break;
    default: box(13, mouthY - 1, 20, mouthY, mouth), box(14, mouthY, 19, mouthY + 2, {120, 30, 45, 255}); break;
    }
    rim(head, 0, 0, 32, 32, ink);
    stamp(head, p, x, 0, false);
}

} // namespace

// The outline is added before scaling, so at scale 2 it is two pixels thick like the rest of the
// drawing. Poses are painted facing right, hence the mirror flag is the opposite of right.
void kixFrame(Picture& p, int32_t x, int32_t y, KixPose pose, bool right, int32_t scale) {
    Picture frame(32, 24);
    drawKix(frame, pose);
    rim(frame, 0, 0, 32, 24, ink);
    stamp(frame, p, x, y, !right, scale);
}

void personFrame(Picture& p, int32_t x, int32_t y, Person who, bool glad, bool right) {
    Picture frame(16, 24);
    drawPerson(frame, who, glad);
    rim(frame, 0, 0, 16, 24, ink);
    stamp(frame, p, x, y, !right);
}

void drawPlayerSheet(Picture& p) {
    // The enum's order is the row order on the sheet. The seven poses take 7 x 24 = 168 of the 256
    // rows, and ten would be the most that fit.
    for (int32_t row = 0; row < kixPoses; ++row)
        for (int32_t facing = 0; facing < 2; ++facing)
            kixFrame(p, 32 * facing, 24 * row, KixPose(row), facing == 1);
}

void drawPeople(Picture& p, int32_t originX) {
    // The order fixes each person's place on the sheet: 48 rows each, so Bram's glad row starts at
    // 48 x 2 + 24 = 120.
    const Person people[3] = {Person::tessa, Person::pim, Person::bram};
    for (int32_t k = 0; k < 3; ++k)
        for (int32_t glad = 0; glad < 2; ++glad)
            for (int32_t facing = 0; facing < 2; ++facing)
                personFrame(p, originX + 16 * facing, 48 * k + 24 * glad, people[k], glad == 1, facing == 1);
}

bool drawFaces(const fs::path& out) {
    // Must keep the order of drawFace's who, or a face is saved under another person's name.
    const char* const names[4] = {"kix", "tessa", "pim", "bram"};
    for (int32_t who = 0; who < 4; ++who) {
        Picture p(128, 32);
        for (int32_t e = 0; e < 4; ++e) drawFace(p, 32 * e, who, e);
        // The first failed save ends the run with false; faces saved before it stay on disk.
        if (!p.save(out / "img" / (std::string("face-") + names[who] + ".png"))) return false;
    }
    return true;
}

} // namespace demoart
