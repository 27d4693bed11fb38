/*
 * Builds the rules part of the prompt that tells a language model how to choose the shots of each
 * scene. direct_rules_prompt reduces the palette to a few facts, asks small builders for the
 * pieces that apply, and pours them into one template of sixteen slots. A piece that does not
 * apply is an empty string, so its slot leaves no trace. Pieces carry their own trailing blanks
 * and line breaks, because the template puts few separators between slots. Nothing is kept between
 * calls: the texts are constants and the rest comes from the request.
 */
#include "direction/rules_prompt.hpp"

#include <string_view>

#include "core/utf8.hpp"
#include "direction/story_bible.hpp"
#include "direction/template_text.hpp"
#include "direction/vocabulary.hpp"

namespace lumarro::direction {

namespace {

// The texts of the rules prompt, sent byte for byte ("{}" marks a slot).
constexpr std::string_view kRulesTemplate = "{}\n\n{}{}Footage types you may use:\n{}\n\n{}{}{}{}{}{}{}{}\n\n{}{}{}{}";
// The two line breaks belong to the note and not to the template, so a request without a format
// leaves no gap before the next piece.
constexpr std::string_view kVideoNote = "THIS VIDEO: {}\n\n";
// Word numbers start at 0. In a scene of twelve words with shots at 0 and 5, the first shot covers
// words 0 to 4 and the second 5 to 11. The closing blank separates this rule from the one that
// follows it in the template.
constexpr std::string_view kWordRule =
    "Every word of a scene is numbered. Give each shot a \"from\": the number of the word it comes on "
    "screen at — the word where the line starts to be about what that shot shows. The first shot of "
    "every scene is \"from\": 0, each later shot starts at a later word than the one before it, and a shot "
    "stays on screen until the next shot's word. List the shots in the order they appear. Start a shot "
    "where the line turns: after a comma or a full stop, or on a word like and, but, which, when, as — "
    "never in the middle of a name, a number or a phrase. ";
// The slot takes the same limit word, "four" or "seven", that goes into kNoSingleShotSentence and
// kShareSentence. All three must agree, or the model is given two different limits.
constexpr std::string_view kShotCountRule =
    "Each scene says how many shots it needs. The lower number is arithmetic, not a suggestion: no "
    "picture may stay on screen longer than about {} seconds, so a scene needing 4 shots cannot be "
    "covered by 2 however strong those 2 are. Return at least the lower number for every scene, and make "
    "each shot something genuinely different — a new subject, a new moment, a new part of what the line "
    "describes — never the same picture worded twice. ";
// Sent only when the palette has an entry that is no picture kind, since it demands a graphic. The
// quoted marker, with its semicolon, has to match the way the scene text writes editor notes.
constexpr std::string_view kEditorRule =
    "A scene marked \"editor: <kind>: <what>\" (several are split by \";\") is where the editor wants a "
    "graphic: it MUST include one shot of each kind showing that (a \"card\" is a motion-graphic of those "
    "words), placed on the words it shows, with pictures around it as usual. ";
// Sent when the request asks for motion and the video has pictures or is otherwise not made of
// cards alone; the rule speaks of stills and stock footage, which a cards-only video lacks.
constexpr std::string_view kMotionRule =
    "Give each shot a \"motion\": where the eye travels across it, one of in, out, left, right, up, down. "
    "Choose it from the shot itself — push in on a face or a detail, pull out to reveal, track the way "
    "the action goes. Use \"still\" ONLY for stock-video, which is moving footage already; every generated "
    "or photographic still must move. ";
// Depends on directTransitions alone, so unlike the motion rule it is also sent for a cards-only
// video.
constexpr std::string_view kTransitionRule =
    "Give each shot a \"transition\": how it arrives, one of none, fade, slide, slide-right, rise, zoom. "
    "\"none\" is a hard cut and must be the answer for the large majority of shots — keep the others for a "
    "real change of place, subject or time. slide and slide-right differ only in which side it arrives "
    "from; rise climbs in from the bottom. ";
// Gives the look as background only. The ban on naming it repeats the director's brief, which says
// that the style is applied after the shots are planned.
constexpr std::string_view kLookLine =
    "The finished video's look is \"{}\" — write ai-image prompts that will suit it, but never name it or "
    "any other style in the prompt itself.\n\n";
// Sent only when ai-image is in the palette. The five quoted positions are a fixed vocabulary: the
// text itself says that the camera reads only those words, so rewording one here changes what the
// model will write.
constexpr std::string_view kLayoutRule =
    "LAYOUT: whenever an ai-image shows two or more people or things, its \"visual\" MUST          place "
    "each one with these exact words — \"on the left\", \"on the right\", \"in the          centre\", \"in the "
    "background\" or \"in the foreground\" — such as \"Ostrand on the          left, the crowd on the "
    "right\". Not \"beside\" or \"behind\": the camera moves          between the things as they are said and "
    "reads only those words.\n\n";
// The slots take, in order, the bible text, the id sentence, and the footage, stock and hooks
// sentences. The last four may be empty, and each begins with its own blank so that it can drop
// out cleanly.
constexpr std::string_view kBibleBlock =
    "STORY BIBLE — the whole video, read before any shot was planned. Keep to it: the same place always "
    "looks the same, people look the same wherever they appear, and each stretch of the story keeps its "
    "own time of day and mood.\n{}\n{} Keep each ai-image \"visual\" under 25 words. When the bible's "
    "\"era\" is a past period, name that period in every ai-image \"visual\" that shows people, clothes, "
    "vehicles, streets or rooms (\"1980s Soviet\", \"1962\"), unless the line is about today.{}{}{}\n\n";
// The slot takes the location item, the cast item or both, joined by ", and ". This sentence is
// left out when the bible has neither, because the model would have no ids to give.
constexpr std::string_view kBibleIdSentence =
    " Each shot may also give {}. A location's and a character's fixed look is added to the picture "
    "automatically, so in \"visual\" do not describe it again: name the place or person briefly and spend "
    "the words on the subject, the action, the framing and the light.";
constexpr std::string_view kBibleLocItem =
    "\"loc\": the id of the bible location the shot is set in, when it is set in one";
constexpr std::string_view kBibleCastItem =
    "\"cast\": the ids of the bible characters in the shot, only those the line puts on screen";
// Keeps the bible from pulling a line with figures or places towards a picture. It is needed only
// when the palette offers something besides pictures.
constexpr std::string_view kBibleFootageSentence =
    " The bible and the \"where we are\" notes say how the PICTURES look; they never decide the footage. "
    "Every footage rule below applies exactly as if there were no bible: a line with figures, places or "
    "dates still gets its chart, map or timeline.";
// Counters the rest of the bible block, which pushes the model to describe how things look; in a
// stock search query such words would be taken as search terms.
constexpr std::string_view kBibleStockSentence =
    " A stock \"visual\" is only a search query: the bible tells it WHAT to search for, never how it looks "
    "— no colours, light, mood, texture or composition words, and no sentence.";
// Left out of a cards-only video, where cards are the ordinary footage and need no hint about
// which lines deserve one.
constexpr std::string_view kBibleHooksSentence =
    " The bible's \"hooks\" are the lines most worth a motion-graphic card of their own words.";
// The slot takes kNarratorRule, so the rule about inventing people reaches this list only together
// with the footage kind that could draw them.
constexpr std::string_view kAiImageLine =
    "- \"ai-image\": a generated still — a specific imagined moment, a character, a stylised or impossible "
    "subject, anything that must match the shots around it. \"visual\" is one vivid sentence describing "
    "the shot: subject, setting, action, camera angle, lighting, mood. {}";
constexpr std::string_view kNarratorRule =
    "The narration is a voice-over, not a person on screen: never invent a narrator, host, speaker or "
    "protagonist to act it out. Put a person in a shot only when the line is about a person, or about "
    "something a person has to be seen doing; otherwise show the subject itself, the object, place, "
    "event or idea the line is about. A script that tells a story about people shows them where the "
    "story puts them; a script that talks to the viewer about ideas needs no face in most shots.";
constexpr std::string_view kStockImageLine =
    "- \"stock-image\": a real photograph — a real place, object, or documentary subject that does not "
    "need to move. \"visual\" is {}.";
// Has no closing full stop, because both stock templates put one right after their slot.
constexpr std::string_view kStockQueryRule =
    "a SHORT stock-footage search query of 2-5 concrete nouns (e.g. \"stormy ocean cliff\") — keywords "
    "only, no style adjectives, no sentences";
constexpr std::string_view kStockVideoLine =
    "- \"stock-video\": real moving footage — crowds, weather, machinery, hands working, travel. Use it "
    "where the movement itself is the point, not as decoration. \"visual\" is {}.";
// Has no slot, so it is used without filling. Its braces all have content between them; an empty
// pair would read as a slot.
constexpr std::string_view kTimelineLine =
    "- \"timeline\": an animated timeline, for a line that moves through dated moments. Every date MUST be "
    "spoken in that scene's own line. \"visual\" is a title of 2-6 words. Also give \"timeline\": {\"events\": "
    "[{\"when\": the date as the line says it (\"1869\", \"March 2021\", \"day six\"), \"label\": what happened, "
    "2-6 words}], 2-6 events in order}.";
// The only slot is the list of kinds; the other braces are literal JSON. Adding an empty pair to
// the example would shift the arguments. Scaled numbers stay as spoken: "4.2 billion" becomes
// value 4.2 with unit "B", not 4200000000.
constexpr std::string_view kChartLine =
    "- \"chart\": an animated chart, for a line that itself states numbers — a comparison, a trend over "
    "time, shares of a whole, a ranking, or one striking figure. Every value MUST be a number spoken in "
    "that scene's own line: never estimate, recall or invent one, and never use a chart for a line "
    "without numbers. \"visual\" is a chart title of 2-6 words. Also give \"chart\": {\"kind\": one of {}; "
    "\"points\": [{\"label\": string, \"value\": number}]; optional \"unit\" written after each value (\"%\", \"M\", "
    "\" years\") and optional \"prefix\" before it (\"$\")}. Write a value exactly as spoken — \"4.2 billion\" "
    "is value 4.2 with unit \"B\".";
// Each entry carries its own limit on points, so a kind and its count change together: versus
// takes exactly two values, kpi two to four, and only race asks for a "from" with each point and
// for "stages".
constexpr std::string_view kChartKindsText =
    "bar (compare 2-6 values side by side), hbar (rank 3-6 items, biggest first), line (a trend over 3 "
    "or more points in time), donut (shares of one whole), counter (one big number counting up), "
    "progress (one percentage filling a ring), versus (exactly two values head to head), pictogram (one "
    "percentage as 100 figures filling in, or \"1 in 4\" as two whole counts, the whole at most 20 — give "
    "an \"icon\" for the figure), scale (two sizes side by side, circles in true proportion; \"109 times "
    "Earth\" is 109 and 1), split (one whole divided into 2-6 parts on a single bar), race (2-6 items "
    "moving from where they stood to where they ended up — give each point a \"from\" value as well, and "
    "\"stages\": the two moments as the line names them, e.g. [\"2000\", \"2020\"]), kpi (2-4 separate "
    "headline figures, each on its own tile)";
// The first slot takes the map kinds and the second the vehicle names; swapping the arguments
// would still produce text, only a wrong one.
constexpr std::string_view kMapLine =
    "- \"map\": an animated map, for a line about where something is or happened, a journey, or how far "
    "something spread. Only places the line itself names. \"visual\" is a caption of 2-6 words. Also give "
    "\"map\": {\"kind\": one of {}; \"places\": [real countries, major cities or continents, named the usual "
    "English way]; optional \"label\", a year or a few words — never numbers or percentages, which belong "
    "on a chart; for a route, optional \"vehicle\": one of {} — only how the line says the journey was "
    "made, omitted when it does not say}.";
// The order of "places" has meaning. For route, flows and arrows the first place is the start or
// source. For shade and bubbles each value belongs to the place at the same position, so three
// countries need three values; distance is the exception, with two places and one value.
constexpr std::string_view kMapKindsText =
    "focus (zoom in on one place), pins (mark 2-6 places one after another), route (a journey from the "
    "first place to the last, through any listed between), spread (several countries filling one after "
    "another), globe (spin the globe round to one place), shade (2-8 countries coloured by a figure the "
    "line gives each — also give \"values\", one number per place in the same order, and an optional "
    "\"unit\"), dive (turn the globe and fall down onto one place), flows (arrows from the first place out "
    "to each of the others: exports, migration, spread from a source), arrows (bold campaign arrows from "
    "the first place into each of the others: an invasion, an army's advance, a conquest), truesize "
    "(exactly two countries, the first laid over the second at its true size, for a line comparing how "
    "big they really are), bubbles (2-8 places, countries or cities, each a circle sized by a figure the "
    "line gives it — also give \"values\" as for shade, and an optional \"unit\"), distance (exactly two "
    "places and the distance the line gives between them — give \"values\": [that distance] and \"unit\", "
    "e.g. \"km\" or \"miles\")";
// The slots take the people, the actions, and the objects with their motions in brackets, in that
// order. The text refers to those brackets, so the format made by figure_objects_text is part of
// this rule.
constexpr std::string_view kFiguresLine =
    "- \"figures\": a drawn stick-figure scene on paper, in the explainer-channel style: rows of cartoon "
    "people, drawn objects, and handwritten labels with arrows. For \"imagine you're...\", counts of "
    "people (\"4 of 9 workers\"), two sides, cause and effect. \"visual\" is a caption of 2-6 words. Also "
    "give \"figures\": {\"tag\"?: a place or date the line says, under 28 characters; \"groups\": [up to 2 of "
    "{\"who\": one of {}; \"count\": 1-12; \"side\"?: left, center or right; \"mood\"?: neutral, happy, worried, "
    "angry or sad; \"highlight\"?: {\"count\": how many of them the line singles out, \"mood\"?}; \"action\"?: "
    "what the row does when the line says so, one of {} (walk, run and carry come in from the side; "
    "fall, sit and jump happen on their word; point is toward the scene's objects; push, argue, wave and "
    "celebrate keep going), left out when they only stand; \"actionWord\"?: the line's word it starts on, "
    "copied exactly (\"fell\", \"cheered\")}]; \"objects\": [up to 3 of {\"name\": one of {}; \"side\"?; "
    "\"motion\"?: one of the motions in brackets after that object's name, or none — never another word}]; "
    "\"labels\": [up to 3 of {\"text\": under 40 characters, in the line's own words, any number exactly as "
    "spoken; \"points\": \"group\" (the first group), \"group2\", \"highlight\", or the \"name\" of one of the "
    "scene's objects exactly as written there, e.g. \"decoy-tank\"}]}. A comparison draws both things side "
    "by side (a tank on the left, a house on the right, a label on each). Each group, highlight, object "
    "and label may also give \"fromWord\": the one word of the line it should appear on, copied exactly as "
    "the line says it (the tank on \"tanks\", the highlight on \"four\"); left out, it appears on the word "
    "that names it. Only names from these lists: there is nothing else to draw.";
// Used when pictures share the palette, or whenever the video is not cards-only. Both slots sit
// inside sentences that go on or end after them, so the inserted texts carry no full stop.
constexpr std::string_view kCardLine =
    "- \"motion-graphic\": no picture — an animated text card for {}. \"visual\" is {}. Use it sparingly, "
    "for the line that deserves emphasis, never as a default when you are unsure what to show.";
// Chosen when the palette has a chart. It drops "a statistic" from the uses of a card, so that
// this line does not compete with kChartRule for the same numbers.
constexpr std::string_view kCardPurposeWithChart =
    "a bold short claim, a title, or a beat between ideas that lands harder as text than as another "
    "image — never for a line that states numbers, which is a chart's job";
constexpr std::string_view kCardPurpose =
    "a bold short claim, a statistic, a title, or a beat between ideas that lands harder as text than as "
    "another image";
// Shared by the three motion-graphic lines and handed out by card_text_rule, so the wording stays
// the same in each place.
constexpr std::string_view kCardTextRule =
    "the literal on-screen text of an animated text card, never a description of an image or a scene — "
    "2-8 words taken or distilled from the narration it plays over, written the way they should appear "
    "(numerals for a statistic, short and punchy for a claim)";
// Needed beside kCardsOnlyLine because that one calls the card the only footage type, which would
// contradict a palette that also offers a data graphic.
constexpr std::string_view kCardsOnlyWithGraphicsLine =
    "- \"motion-graphic\": there are NO pictures in this video. Every shot that is not a chart, map or "
    "timeline is an animated text card, and its \"visual\" is {}. Never describe an image, a scene, a "
    "person or a place in a \"visual\": there is nothing to draw it with. When a scene has several cards, "
    "their texts follow the line in order, each card saying something new.";
constexpr std::string_view kCardsOnlyLine =
    "- \"motion-graphic\": the ONLY footage type in this video. Every shot is an animated text card and "
    "there are no pictures at all. \"visual\" is {}. When a scene has several shots, their texts follow "
    "the line in order, each card saying something new.";
// The closing blank matters: the figures exception, or whichever rule comes next, is appended
// directly behind it.
constexpr std::string_view kChartRule =
    "A scene whose line states a figure — an amount, a percentage, a count, a comparison of two numbers, "
    "or a list of values — MUST include a \"chart\" shot built from those numbers (counter for one amount, "
    "progress for one percentage, versus for two, bar or hbar for several). Put figures on a chart, not "
    "on a motion-graphic. ";
// Follows kChartRule only when figures are offered too. Without it, "1,500 of 4,000 workers" would
// fall under two MUST rules, one asking for a chart and the other for a drawn scene.
constexpr std::string_view kChartFiguresException =
    "The one exception: a count of people, or one drawn thing weighed against another, goes on a "
    "\"figures\" shot as below, not on a chart. ";
constexpr std::string_view kMapRule =
    "A scene whose line describes a journey between named places, or names two or more countries or "
    "cities, MUST include a \"map\" shot (route for a journey, pins or spread for a list of places). ";
constexpr std::string_view kTimelineRule =
    "A scene whose line walks through two or more dated moments — years, dates, days — MUST include a "
    "\"timeline\" shot of those moments, in order. ";
// The slot takes the sample library in spoken form. The closing advice of one scene in three
// limits a rule that would otherwise claim many lines.
constexpr std::string_view kFiguresRule =
    "A scene whose line is about people or things the stick-figure library draws ({}) doing something "
    "simple MUST include one \"figures\" shot when the line: counts people or how many it took (\"four men "
    "could lift one\", \"1,500 of 4,000 workers\"); compares one of those things with another (\"a tank cost "
    "more than a house\"); asks the viewer to imagine being someone; or shows a cause and its effect. Put "
    "the line's number on a label of the figures shot instead of a chart. Aim for about one scene in "
    "three, never two scenes in a row. ";
// One slot for each group, in the order the groups are named; data_graphic_rules supplies five
// lists to match.
constexpr std::string_view kFiguresLibrary =
    "people of every era and job — {}; vehicles and armies — {}; buildings — {}; money — {}; nature and "
    "animals, dinosaurs too — {}";
constexpr std::string_view kNeverShowSentence =
    "Never show a map, a globe, a chart or a page of writing as an ai-image: that is what these shots "
    "are for. ";
// The first slot takes the limit word and the second the documentary sentence or nothing. It frees
// data graphics from the picture limit, which would otherwise cut a chart while its figures are
// still being spoken.
constexpr std::string_view kShareSentence =
    "A chart, map or timeline may share the scene with pictures, and a scene with no numbers, places or "
    "dates uses none. The {}-second limit is for pictures only: a chart, map or timeline stays on screen "
    "for as long as its figures, places or dates are being spoken, so start it at the word they begin on "
    "and keep it until the last of them has been said: the next shot starts after its last figure, place "
    "or date, never in the middle of them. Give each one at least three seconds, and never follow a "
    "chart with a text card repeating its number. Cut the pictures around it as usual. {}";
// Raises the general minimum of three seconds to five and adds a ceiling of twelve, the same
// twelve that kPacing_documentary gives. Change the two together.
constexpr std::string_view kDocumentarySentence =
    "In this documentary a chart, map or timeline holds at least five seconds and never more than "
    "twelve: if its words run on past twelve seconds, follow it with a picture. ";
// These names are also used by kIconRule, which lists the templates that show an icon and explains
// the "items" of list and flow. A renamed template has to be changed in both texts.
constexpr std::string_view kCardTemplateList =
    "statement (one bold line), stat (a number or a very short claim), quote (words someone said), "
    "underline-title (a title or chapter heading), two-tone (a line in two halves, the second in the "
    "accent colour), boxed (text on a solid colour banner), framed (text locked inside an outline "
    "frame), rise, slide, drop (plain text rising up, sliding in, or dropping down), icon-title (a large "
    "icon above a short title — give an \"icon\"), number-label (a figure the line itself speaks, counting "
    "up, then what it counts: \"400 ships waiting\"), list (2-4 short points appearing in turn — give "
    "\"items\"), rank (a countdown place the line says, then its title: \"#3 The Suez Canal\"), flow (2-4 "
    "steps joined by arrows, a cause and its effects or a process — give \"items\"), date (a date the line "
    "says, stamped: \"March 23, 2021\")";
// The slot takes the icon names. This text is itself the last argument of either card rule, so it
// goes out with every palette that has motion-graphic.
constexpr std::string_view kIconRule =
    "A \"motion-graphic\" shot may also give: \"icon\", one of [{}], only when one plainly fits the words (a "
    "ship for shipping, an hourglass for time running out) — leave it out rather than force one; icons "
    "show on statement, rise, drop, stat, underline-title, slide, icon-title and number-label cards. "
    "\"emphasis\": the 1-3 words of the card's text that matter most, copied exactly. \"backdrop\", one of: "
    "plain, glow, gradient, grain, grid, shapes, sweep, footage (the picture before the card, blurred) — "
    "pick one or two for the whole video and keep to them. \"entrance\", one of: auto (the template's "
    "own), words (each word as the narrator says it — best when the card repeats the line's own words), "
    "typewriter, scramble, wipe. A \"list\" card gives \"items\", 2-4 short phrases taken from the line, and "
    "its \"visual\" repeats them; a \"flow\" card gives its steps the same way. \"kicker\": an optional label "
    "of 1-3 words shown small above the card's text, naming what it is (\"The cost\", \"Part two\", \"The "
    "truth\") — not a second headline. \"sub\": an optional line of at most 12 words under the text, taken "
    "from the narration. Use them on some cards, not all, and never put a number in either that the "
    "narration does not say. A card needs time to arrive and be read: give it the words of at least two "
    "seconds of the line, never a single word or two. ";
constexpr std::string_view kCardRule =
    "For a \"motion-graphic\" shot, also give it a \"template\", one of: {}. Vary it across the video rather "
    "than reusing the same one every time. {}";
// The first slot takes an opener that breaks off in mid-sentence. With kCardsOnlyOpener the result
// reads: Every shot's "footage" is "motion-graphic" and every "visual" is the words shown on
// screen.
constexpr std::string_view kCardsOnlyCardRule =
    "{} \"visual\" is the words shown on screen — never describe an image, a person or a place. Give each "
    "card a \"template\", one of: {}. Vary it across the video rather than reusing the same one every "
    "time. {}";
constexpr std::string_view kCardsOnlyOpenerWithGraphics =
    "There are no pictures: every shot that is not a chart, map or timeline has \"footage\" "
    "\"motion-graphic\", and its";
constexpr std::string_view kCardsOnlyOpener = "Every shot's \"footage\" is \"motion-graphic\" and every";
// The slots take the place sentence, the poses and the moods. The first has no blank after it in
// the template, so both place sentences end with their own.
constexpr std::string_view kHostRule =
    "THE HOST: this video has a cartoon presenter who stands beside the pictures and talks with the "
    "voice. For every scene also give \"host\": {\"on\": true or false, \"place\"?, \"beats\"?}. Put the host ON "
    "for: the opening scene (it says hello), the closing scene, a line that speaks to the viewer (you, "
    "imagine, think about, a question), a turn in the story (but, so, here is the thing, what went "
    "wrong), and beside a chart, map or timeline, to present it. Leave it OFF where the pictures must "
    "carry the moment alone: a reveal, a dramatic picture, a run of action. On in about half the scenes, "
    "never off for more than three scenes in a row. {}\"beats\": a list of {\"s\": the sentence number in "
    "the scene (1 is its first), \"pose\", \"mood\"}, for the sentences where the host should do something. "
    "\"pose\" is one of {}: point at what is shown (a figure, a place, a name), present an idea, shrug at "
    "a question or a puzzle, explain how or why, wave hello or goodbye, idle otherwise. \"mood\" is one of "
    "{}: how the line feels. Leave beats out and the app picks them from the words. ";
constexpr std::string_view kHostPlacesSentence =
    "\"place\" is one of {}: left or right beside the pictures, on the side AWAY from the picture's main "
    "subject and from any title or words on screen (it faces the picture), center under them, corner "
    "(small, like a news anchor) over a chart, map, timeline or busy picture, full only for one big "
    "question to the viewer. Keep one side for a run of scenes and change sides only when the story "
    "moves to a new place, person or time; never swap sides scene after scene. ";
// Takes the same slot as kHostPlacesSentence when the user has fixed the host's side. It names
// only corner and full, the two places that the model may still ask for.
constexpr std::string_view kHostKeepsPlaceSentence =
    "The host keeps the place the user chose; give \"place\" only to send it to the corner (over a chart, "
    "map, timeline or busy picture) or full (one big question to the viewer). ";
// The first slot takes the pacing text and the second kNoSingleShotSentence, which brings its own
// leading blank.
constexpr std::string_view kPacingBlock =
    "{} Vary the rhythm like a hand-cut edit: quicker cuts on lists, action and tension, longer holds on "
    "emotional or quiet lines, and never three shots in a row of the same length.{}";
// Both slots take the same limit word. The rule leans on the second marks in the scene text, which
// let the model turn a limit in seconds into a word number.
constexpr std::string_view kNoSingleShotSentence =
    " No single shot may stay on screen longer than {} seconds: if a scene runs longer than that, it "
    "must cut, and start the shots at words that leave none of them on screen past {} seconds — the (Ns) "
    "marks in the scene say where each second falls.";
// Fifteen cuts a minute give 60 / 15 = 4 seconds a shot, which is exactly the "four" limit used
// for this pacing. A slower rate here would contradict that limit.
constexpr std::string_view kPacing_calm =
    "Pacing: calm. Let shots breathe — about fifteen cuts a minute, around four seconds a shot. Favour "
    "wide, spacious, uncluttered pictures with one idea each and slow, gentle motion. A text card only "
    "for the line's one key phrase.";
// Twenty-seven cuts a minute give 60 / 27, about 2.2 seconds a shot, well inside the four-second
// limit.
constexpr std::string_view kPacing_punchy =
    "Pacing: punchy. Keep it moving — about twenty-seven cuts a minute, a little over two seconds a "
    "shot. Most scenes cut at least once. Favour close-ups, bold subjects and strong motion, and change "
    "the framing on every cut. A scene's key phrase or number may land as a text card, as long as it "
    "holds two seconds.";
// Eleven cuts a minute give 60 / 11, about 5.5 seconds a shot. That is over four seconds, so this
// pacing is the one that gets the "seven" limit.
constexpr std::string_view kPacing_documentary =
    "Pacing: documentary. Let pictures breathe — about eleven cuts a minute, five to seven seconds a "
    "shot. Hold a strong picture while the line stays on it, and cut when the line moves on. Hold a map, "
    "chart or timeline while its places or figures are spoken, up to twelve seconds. Shoot it like a "
    "broadcast documentary: open each new place or subject on a wide establishing shot, then move "
    "closer; prefer real footage and archival-looking stock to illustration; show places on maps and "
    "dates on timelines wherever they are allowed. Text cards are rare — only a name, a date or a figure "
    "worth underlining.";
// Twenty cuts a minute give 60 / 20 = 3 seconds a shot. It is also the text for a pacing value
// that pacing_text does not know.
constexpr std::string_view kPacing_standard =
    "Pacing: standard. About twenty cuts a minute, around three seconds a shot. Cut where the line "
    "turns, hold where it does not. Vary the framing — wide, medium and close in turn, never three of "
    "the same in a row — and use a text card now and then for a key phrase or a surprising fact.";

}  // namespace

// The three accessors return views of string literals, which stay valid for the whole run, and let
// code outside this file use the very wording that the footage lines use.
std::string_view narrator_rule() { return kNarratorRule; }
std::string_view stock_query_rule() { return kStockQueryRule; }
std::string_view card_text_rule() { return kCardTextRule; }

// The opening of the prompt, the same for every request. It sets the general conduct and leaves
// the form of each "visual" to the footage lines that follow.
std::string_view director_brief() {
    static constexpr std::string_view kFixedBrief =
        "You are the editor of a narrated video, deciding what is on screen while each line is spoken. For "
        "every scene you return a list of shots. A scene may be one shot held for the whole line, or several "
        "cutting inside it. Choose each shot's footage type only from the footage types you are given, on "
        "what the line actually needs, and write its \"visual\" exactly the way that footage type asks for — "
        "an image description, a stock search query and on-screen text are three different things, never "
        "interchangeable. Cut for a reason. A new shot earns its place when the line turns to a new subject, "
        "a new place, or a new beat — never on a fixed rhythm, and never to use up a shot budget. Holding "
        "one strong image across a whole line is the right answer where that scene asks for a single shot; "
        "where it asks for more, it needs that many genuinely different pictures, because no one picture can "
        "stay on screen for the whole of a long line. A shot is placed on the words, not on a share of the "
        "time: it comes on screen at the word where the line turns to what it shows, and stays until the "
        "next shot's word.Hold the video together: keep palette and lighting consistent across ai-image "
        "shots, keep a recurring character looking the same wherever they appear, never put a person in a "
        "shot the line does not call for, light every ai-image so its subject is clearly visible (daylight, "
        "bright interiors, golden hour and well-lit rooms by default; night, candlelight, dim or low-key "
        "light only when the line itself is about darkness or the video's look is a dark one, and even then "
        "keep the subject lit), and never name an art style — the project's own style is applied afterwards. "
        "Use only standard ASCII, and never ask for text inside a picture (motion-graphic text excepted, "
        "since there the text IS the picture).";
    return kFixedBrief;
}

namespace {

// True when at least one of the kinds is in the palette; false for an empty palette.
bool has_any(const std::vector<std::string>& palette, std::initializer_list<std::string_view> kinds) {
    for (auto k : kinds)
        if (palette_has(palette, k)) return true;
    return false;
}

// What the palette allows, as the pieces of the prompt test it.
struct PaletteFacts {
    // Requires motion-graphic itself, so an empty palette, or one with only a chart, does not
    // count as cards-only.
    bool cards_only = false;     // motion-graphic and no picture kind
    bool data_graphics = false;  // chart, map, figures or timeline
    // Looks at every entry, so motion-graphic alone is enough to set it, while data_graphics stays
    // false.
    bool non_picture = false;    // an entry that is no picture kind
};

// For {"motion-graphic", "chart"} all three facts are true. Adding "ai-image" turns only
// cards_only off, since there is now a picture kind to draw with.
PaletteFacts facts_of(const std::vector<std::string>& palette) {
    PaletteFacts f;
    f.cards_only =
        palette_has(palette, "motion-graphic") && !has_any(palette, {"ai-image", "stock-image", "stock-video"});
    f.data_graphics = has_any(palette, {"chart", "map", "figures", "timeline"});
    for (const auto& entry : palette)
        if (!is_picture_kind(entry)) f.non_picture = true;
    return f;
}

// Joins any list whose items can be appended to a string. The separator goes before each item but
// the first, so an empty list gives an empty string and a single item stands alone.
template <class List>
std::string joined(const List& list) {
    std::string out;
    for (const auto& item : list) {
        if (!out.empty()) out += ", ";
        out += item;
    }
    return out;
}

std::string figure_objects_text() {
    std::string out;
    for (const auto& object : kFigureObjects) {
        if (!out.empty()) out += ", ";
        // An object without motions is listed by name alone, with no empty brackets, which tells
        // the model that it has none to choose from.
        out += object.motions.empty() ? std::string(object.name) : fill("{} ({})", {object.name, object.motions});
    }
    return out;
}

// Figure-library names as the figures rule names them: known names only,
// with every "-" written as a blank.
std::string library_names(std::initializer_list<std::string_view> names) {
    std::vector<std::string> out;
    for (auto name : names) {
        // The check has to come before the hyphens are replaced, because the library knows the
        // name in its hyphenated form: "fighter-jet" is looked up as written and then becomes
        // "fighter jet". An unknown name is dropped without an error, so the prompt does not offer
        // it.
        if (!is_figure_name(name)) continue;
        std::string spoken(name);
        for (char& c : spoken)
            if (c == '-') c = ' ';
        out.push_back(std::move(spoken));
    }
    return join(out, ", ");
}

// Gives the one line that explains a footage kind, with its lists and shared rules filled in. The
// palette and its facts matter only for motion-graphic, whose line depends on what else is
// offered.
std::string footage_line(std::string_view kind, const std::vector<std::string>& palette, const PaletteFacts& f) {
    if (kind == "ai-image") return fill(kAiImageLine, {kNarratorRule});
    if (kind == "stock-image") return fill(kStockImageLine, {kStockQueryRule});
    if (kind == "stock-video") return fill(kStockVideoLine, {kStockQueryRule});
    if (kind == "timeline") return std::string(kTimelineLine);
    if (kind == "chart") return fill(kChartLine, {kChartKindsText});
    if (kind == "map") return fill(kMapLine, {kMapKindsText, joined(kVehicles)});
    if (kind == "figures")
        return fill(kFiguresLine, {joined(kFigurePeople), joined(kFigureActions), figure_objects_text()});
    if (kind == "motion-graphic") {
        // There are three wordings: a card beside other footage, cards with data graphics but no
        // pictures, and cards alone. Only the first looks at whether a chart is offered, to decide
        // if a statistic may go on a card.
        if (!f.cards_only)
            return fill(kCardLine,
                        {palette_has(palette, "chart") ? kCardPurposeWithChart : kCardPurpose, kCardTextRule});
        return fill(f.data_graphics ? kCardsOnlyWithGraphicsLine : kCardsOnlyLine, {kCardTextRule});
    }
    // An unknown kind has no line; the caller leaves empty results out, so it causes no blank row
    // in the list.
    return "";
}

// Gives the story-bible block, or nothing when the bible is absent or only white space. The counts
// tell which ids the model may be asked for; the bible text itself is not parsed here.
std::string bible_block(const DirectRequest& r, size_t locations, size_t characters, const PaletteFacts& f) {
    if (!r.bible) return "";
    std::string_view bible = trim_unicode(*r.bible);
    if (bible.empty()) return "";
    std::string ids;
    // With 0 locations and 3 characters only the "cast" item is asked for. With both, the items
    // are joined by ", and ".
    if (locations > 0 || characters > 0) {
        std::vector<std::string> items;
        if (locations > 0) items.emplace_back(kBibleLocItem);
        if (characters > 0) items.emplace_back(kBibleCastItem);
        ids = fill(kBibleIdSentence, {join(items, ", and ")});
    }
    std::string_view footage = f.non_picture ? kBibleFootageSentence : "";
    std::string_view stock = has_any(r.palette, {"stock-image", "stock-video"}) ? kBibleStockSentence : "";
    std::string_view hooks = palette_has(r.palette, "motion-graphic") && !f.cards_only ? kBibleHooksSentence : "";
    return fill(kBibleBlock, {bible, ids, footage, stock, hooks});
}

// Collects the MUST rules of the data graphics on offer. The order is fixed as chart, map,
// timeline, figures, whatever the order of the palette. `hold` is the limit word that the caller
// uses for the picture rules as well.
std::string data_graphic_rules(const DirectRequest& r, std::string_view hold) {
    const auto& p = r.palette;
    std::string out;
    if (palette_has(p, "chart")) {
        out += kChartRule;
        // Has to stay directly behind the chart rule, since its text opens with "The one
        // exception".
        if (palette_has(p, "figures")) out += kChartFiguresException;
    }
    if (palette_has(p, "map")) out += kMapRule;
    if (palette_has(p, "timeline")) out += kTimelineRule;
    if (palette_has(p, "figures")) {
        // A short sample from each group, enough to show the model what the library covers. The
        // full lists, with the exact names it must answer with, are in the figures footage line.
        std::string library =
            fill(kFiguresLibrary,
                 {library_names({"caveman", "pharaoh", "legionary", "knight", "king", "soldier", "astronaut"}),
                  library_names({"tank-ww2", "fighter-jet", "ship", "train", "rocket"}),
                  library_names({"factory", "house", "castle", "pyramid", "bank"}),
                  library_names({"coins", "cash-stack", "chart-board"}),
                  library_names({"volcano", "tree", "t-rex", "horse", "mammoth"})});
        out += fill(kFiguresRule, {library});
    }
    // The two shared sentences are added once, behind all the rules, and only if there was a rule;
    // a palette of pictures and cards gets neither.
    if (!out.empty()) {
        out += kNeverShowSentence;
        out += fill(kShareSentence, {hold, r.pacing == "documentary" ? kDocumentarySentence : ""});
    }
    return out;
}

// Gives the template, icon and backdrop instructions for cards, or nothing without motion-graphic.
// The icon text is built first because both wordings end with it.
std::string card_rule(const DirectRequest& r, const PaletteFacts& f) {
    if (!palette_has(r.palette, "motion-graphic")) return "";
    std::string icons = fill(kIconRule, {joined(kIconNames)});
    if (!f.cards_only) return fill(kCardRule, {kCardTemplateList, icons});
    // The opener has to fit the palette: the short one says that every shot is a card, which is
    // untrue once a data graphic is offered.
    return fill(kCardsOnlyCardRule,
                {f.data_graphics ? kCardsOnlyOpenerWithGraphics : kCardsOnlyOpener, kCardTemplateList, icons});
}

// Gives the presenter's rules, or nothing when the request has no host; hostPlaces then has no
// effect.
std::string host_block(const DirectRequest& r) {
    if (!r.host) return "";
    std::string place =
        r.hostPlaces ? fill(kHostPlacesSentence, {joined(kHostPlaces)}) : std::string(kHostKeepsPlaceSentence);
    // The block brings its own blank line in front, so a video without a host has no extra gap
    // after the card rule.
    return fill("\n\n{}", {fill(kHostRule, {place, joined(kPoses), joined(kMoods)})});
}

// Matches the exact lower-case names. Any other value gets the standard text instead of an error,
// as the request reader checks only the type of this field.
std::string_view pacing_text(std::string_view pacing) {
    if (pacing == "calm") return kPacing_calm;
    if (pacing == "punchy") return kPacing_punchy;
    if (pacing == "documentary") return kPacing_documentary;
    return kPacing_standard;
}

}  // namespace

// Assembles the whole rules text from the request. `locations` and `characters` are the numbers of
// bible entries that have ids, and only whether each is above zero matters. A missing option
// shortens the text and is not an error.
std::string direct_rules_prompt(const DirectRequest& r, size_t locations, size_t characters) {
    const PaletteFacts f = facts_of(r.palette);
    // Written as a word because it goes into running text. Documentary shots may last five to
    // seven seconds, so the usual four would forbid its own pacing. An unknown pacing gets four,
    // in line with its fall back to the standard text.
    const std::string_view hold = r.pacing == "documentary" ? "seven" : "four";

    std::string note;
    if (r.format) {
        std::string_view format = trim_unicode(*r.format);
        if (!format.empty()) note = fill(kVideoNote, {format});
    }
    std::vector<std::string> lines;
    // The lines follow the order of the palette, and a kind listed twice is described twice. Empty
    // results are skipped so that the join leaves no blank rows.
    for (const auto& kind : r.palette) {
        std::string line = footage_line(kind, r.palette, f);
        if (!line.empty()) lines.push_back(std::move(line));
    }
    std::string look;
    if (std::string_view style = trim_unicode(r.imageStyle); !style.empty()) look = fill(kLookLine, {style});
    const bool ai = palette_has(r.palette, "ai-image");
    // The cast describes how people are to be drawn, so it is sent only when ai-image can draw
    // them, under the same condition as the layout rule.
    std::string characters_block = ai ? cast_block(r.cast) : "";
    std::string pacing = fill(kPacingBlock, {pacing_text(r.pacing), fill(kNoSingleShotSentence, {hold, hold})});

    // Arguments go into the slots by position, so the sixteen pieces must stay in the template's
    // order, and a new piece needs a new slot at the same place. The strings built inside the list
    // live until the full expression ends, which keeps any views of them valid while the text is
    // filled.
    return fill(kRulesTemplate, {
                                    director_brief(),
                                    note,
                                    bible_block(r, locations, characters, f),
                                    join(lines, "\n"),
                                    kWordRule,
                                    fill(kShotCountRule, {hold}),
                                    data_graphic_rules(r, hold),
                                    f.non_picture ? kEditorRule : "",
                                    r.directMotion && !f.cards_only ? kMotionRule : "",
                                    r.directTransitions ? kTransitionRule : "",
                                    card_rule(r, f),
                                    host_block(r),
                                    look,
                                    ai ? kLayoutRule : "",
                                    characters_block,
                                    pacing,
                                });
}

}  // namespace lumarro::direction
