// Only the ASCII comma separates tags; a full-width comma is part of a tag.
// Duplicates stay: the chips show the text as the user typed it.
export function splitTags(tags: string): string[] {
  return tags
    .split(',')
    .map((piece) => piece.trim())
    .filter((piece) => piece !== '');
}
